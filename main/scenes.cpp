/*
 * Runs the work of one frame for the scene that is current and decides when to move to the next
 * scene. Game_FrameBody takes the sound signals, lets one scene update and draw, then takes them
 * again to play the difference. A scene changed inside the switch runs from the next frame on.
 * Game_StartUp has to come first; Game_Restart repeats its work without the image loads.
 */
#include "main/scenes.h"

#include "display/field_display.h"
#include "display/images.h"
#include "display/layout.h"
#include "main/scene_state.h"
#include "main/sound_cues.h"
#include "model/blocks_game.h"
#include "model/grids.h"
#include "platform/kit.h"
#include "rules/block_queue.h"
#include "rules/gravity.h"
#include "rules/player_control.h"
#include "rules/row_clearing.h"

namespace {

// Z counts only when nothing else is held.
bool LoneZ()
{
    return Kit_PadState() == Pad_Z;
}

void TitleScene(BlocksGame& game)
{
    // Done in every title frame, so the first game frame starts from a fresh record and an empty
    // field.
    BlocksGame_ResetForTitle(game);
    if (DebugMode)
        Kit_DrawText(Layout_DebugScene.x, Layout_DebugScene.y, Color_White, "This is Title Screen\nPush Esc Exit");
    Kit_DrawFormat(Layout_Title.x, Layout_Title.y, Color_Title, "      Kelmo_v2.2\n*PUSH Z KEY TO START!*\n*PUSH ESC KEY TO EXIT*");
    if (LoneZ() && !Flag_AssetError)
        Scene = Scene_Game;
}

// The order of these steps is part of the game's behaviour: each hands work to the next
// through the record's flags.
void GameScene(BlocksGame& game)
{
    PauseTick(game);
    Grid_Clear(Field_DrawLanded);
    Grid_Clear(Field_DrawBlocks);
    // The reset for the next block waits for the pause to end. In that frame it comes before the
    // keys are read, so input acts on the block at the entry. After game over the old block stays
    // where it is.
    if (!game.Flag_Pause && !game.Flag_GameOver && game.Flag_ResetPending) {
        BlocksGame_ResetForNextBlock(game);
        game.Flag_ResetPending = false;
    }
    UpdateQueue(game);
    LoadBlockSet_Now(game);
    LoadBlockSet_Next(game);
    if (CheckSpawnOverlap(game))
        Flag_GameOverShown = true;
    // Emptied first, so a paused frame does not leave the last frame's keys for the steps below.
    game.InputBits = 0;
    if (!game.Flag_Pause)
        game.InputBits = Kit_PadState();
    // Turning is held back here; MoveBlocks and the steps after it are called in every game frame,
    // paused or over.
    if (!game.Flag_GameOver && !game.Flag_Pause)
        RotationKeys(game);
    MoveBlocks(game);
    DropBlocks(game);
    LandBlocks(game);
    CheckRows(game);
    CollapseRows(game);
    AfterLockMarks(game);
    DrawFieldDisplay(game, Flag_GameOverShown);
    // Asks the kit rather than InputBits, which is 0 in a pause. The score is copied because the
    // result scene is not given the record.
    if (LoneZ() && Flag_GameOverShown) {
        FinalScore = game.Score;
        Scene = Scene_Result;
    }
    if (DebugMode) {
        Kit_DrawText(Layout_DebugScene.x, Layout_DebugScene.y, Color_White, "This is Game Screen\nPush Esc Exit");
        Kit_DrawFormat(Layout_DebugValues.x, Layout_DebugValues.y, game.TextColor,
            "BlocksPosition_X=%d\nBlocksPosition_Y=%d\nCounter_PushOneMove=%d\nCount_Drop=%d\nCount_Landing=%d\n",
            game.BlocksPosition_X, game.BlocksPosition_Y, game.Counter_PushOneMove, game.Count_Drop,
            game.Count_Landing);
    }
    if (Flag_GameOverShown)
        Kit_DrawText(Layout_GameOverLabel.x, Layout_GameOverLabel.y, Color_White, "GameOver!!");
}

void ResultScene()
{
    Kit_DrawImage(Layout_ResultImage.x, Layout_ResultImage.y, Image_Result);
    Kit_DrawFormat(Layout_ResultScore.x, Layout_ResultScore.y, Color_White, "%d", FinalScore);
}

void SetColors()
{
    Color_White = Kit_Color(255, 255, 255);
    Color_Title = Kit_Color(255, 200, 0);
}

} // namespace

void Game_StartUp(BlocksGame& game)
{
    SetColors();
    Images_LoadResult();
    // Must come before the record's images are loaded: it clears both load flags, which are read
    // below.
    BlocksGame_Create(game);
    Images_LoadRecordImages(game);
    // Settled once, where the loads happen: nothing clears the record's load flags later.
    Flag_AssetError = game.Flag_TileLoadError || game.Flag_FrameLoadError;
}

void Game_Restart(BlocksGame& game)
{
    // Kept aside because both the assignment and BlocksGame_Create below clear them, and no load
    // runs here to set them again.
    const bool tileLoadError = game.Flag_TileLoadError;
    const bool frameLoadError = game.Flag_FrameLoadError;
    // Everything but the images back to zero, as before start-up, then start-up's own work.
    SceneState_Reset();
    Grids_Reset();
    game = BlocksGame{};
    // The scene reset has set the colours back to zero, so they are made anew.
    SetColors();
    BlocksGame_Create(game);
    game.Flag_TileLoadError = tileLoadError;
    game.Flag_FrameLoadError = frameLoadError;
    Flag_AssetError = tileLoadError || frameLoadError;
}

void Game_FrameBody(BlocksGame& game)
{
    // Taken before the scene runs. When Z leaves the title, this one still says title and the
    // later one says game, which is how the start sound is found.
    const SoundSignals before = SoundCues_Take(game);
    Images_DrawFailureLines(game, Color_White);
    switch (Scene) {
    case Scene_Title:
        TitleScene(game);
        break;
    case Scene_Game:
        GameScene(game);
        break;
    case Scene_Result:
        ResultScene();
        break;
    }
    if (DebugMode)
        Kit_DrawText(Layout_DebugLabel.x, Layout_DebugLabel.y, Color_White, "DebugMode");
    SoundCues_Play(before, SoundCues_Take(game));
}

// Unlike Game_Restart this also resets the image handles, and it does not touch the record, which
// belongs to the caller.
void Game_ResetModuleState()
{
    SceneState_Reset();
    Images_Reset();
    Grids_Reset();
}
