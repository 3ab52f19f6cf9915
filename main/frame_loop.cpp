#include "main/frame_loop.h"

#include "main/scenes.h"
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

void Kelmo_End()
{
    // Released explicitly: some systems kill a process that exits holding its window.
    Kit_End();
}

int Kelmo_Main()
{
    if (Kelmo_Start() == -1)
        return -1;
    while (Kelmo_Pass()) {
    }
    Kelmo_End();
    return 0;
}
