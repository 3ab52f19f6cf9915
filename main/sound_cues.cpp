#include "main/sound_cues.h"

#include "main/scene_state.h"
#include "model/blocks_game.h"
#include "platform/kit.h"
#include "rules/row_clearing.h"

namespace {

// The rows one lock emptied, told by the points it scored; 0 when the score rose by no
// row count's points (or did not rise).
int RowsScored(int rise)
{
    for (int rows = 1; rows <= 4; ++rows)
        if (rise > 0 && rise == ScoreTable[rows])
            return rows;
    return 0;
}

void PlayGameFrame(const SoundSignals& before, const SoundSignals& after)
{
    // A pause that runs on counts its frames up. Any other frame that began in the pause
    // ended it, and a lock in that same frame starts the next pause from a count of 0.
    const bool pauseRanOn = before.paused && after.paused && after.pauseCount > before.pauseCount;
    // The frame that ends the pause puts the next block at the entry before input acts
    // (unless the game is over): input moves and turns it from there.
    const bool nextBlock = before.paused && !pauseRanOn && !before.gameOver;
    const int column = nextBlock ? BlocksGame_EntryColumn : before.column;
    const int rotation = nextBlock ? BlocksGame_EntryRotation : before.rotation;

    if (after.column != column)
        Kit_PlaySound(Sound_Move);
    if (after.rotation != rotation)
        Kit_PlaySound(Sound_Turn);
    else if (after.rotateHeld && !before.rotateHeld)
        Kit_PlaySound(Sound_TurnRefused);
    if (after.paused && !pauseRanOn)
        Kit_PlaySound(Sound_Lock);
    if (const int rows = RowsScored(after.score - before.score))
        Kit_PlaySound(Sound_Rows1 + rows - 1);
    if (after.gameOver && !before.gameOver)
        Kit_PlaySound(Sound_GameOver);
}

} // namespace

SoundSignals SoundCues_Take(const BlocksGame& game)
{
    return SoundSignals{Scene, game.BlocksPosition_X, game.BlocksRotation, game.Flag_RotateHeld, game.Flag_Pause,
        game.Count_Pause, game.Flag_GameOver, game.Score};
}

void SoundCues_Play(const SoundSignals& before, const SoundSignals& after)
{
    if (before.scene == Scene_Title && after.scene == Scene_Game)
        Kit_PlaySound(Sound_Start);
    // Only the game scene runs the rules; the title resets the record every frame.
    if (before.scene == Scene_Game)
        PlayGameFrame(before, after);
    if (before.scene == Scene_Game && after.scene == Scene_Result)
        Kit_PlaySound(Sound_Result);
}
