#include "main/frame_loop.h"

#include "display/layout.h"
#include "main/rules_version.h"
#include "main/scene_state.h"
#include "main/scenes.h"
#include "main/state_hash.h"
#include "model/blocks_game.h"
#include "platform/kit.h"

namespace {
BlocksGame Game;
}

int Kelmo_Start()
{
    if (Kit_Start() == -1) {
        Kit_End();
        return -1;
    }
    Game_StartUp(Game);
    return 0;
}

bool Kelmo_Pass()
{
    if (Kit_Pump() != 0)
        return false;
    // Shows what the previous pass drew; the first present shows an empty screen.
    if (Kit_Present() != 0)
        return false;
    if (Kit_Clear() != 0)
        return false;
    if (Kit_EscHeld())
        return false;
    Game_FrameBody(Game);
    return true;
}

const BlocksGame& Kelmo_Record()
{
    return Game;
}

KelmoView Kelmo_View()
{
    // While a block falls, play needs only the well, the preview and the score; once the game
    // is over, also the banner and the label at the left edge. The title, the result and the
    // debug texts use the whole picture.
    LayoutRect area{0, 0, Kit_PictureWidth, Kit_PictureHeight};
    if (Scene == Scene_Game && !DebugMode)
        area = Flag_GameOverShown ? Layout_GameOverArea : Layout_PlayArea;
    return KelmoView{Scene, area.x, area.y, area.width, area.height, Scene == Scene_Game && Flag_GameOverShown};
}

int Kelmo_RulesVersion()
{
    return Rules_Version;
}

void Kelmo_Frame()
{
    Game_FrameBody(Game);
}

int Kelmo_Score()
{
    return Scene == Scene_Result ? FinalScore : Game.Score;
}

std::uint64_t Kelmo_StateHash()
{
    return StateHash_Compute(Game);
}

void Kelmo_Restart()
{
    Game_Restart(Game);
}

void Kelmo_End()
{
    // Released explicitly: some systems kill a process that exits holding its window.
    Kit_End();
}
