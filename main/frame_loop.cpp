#include "main/frame_loop.h"

#include "main/frame_body.h"
#include "model/blocks_game.h"
#include "platform/kit.h"

namespace {
BlocksGame Game;
}

int Kelmo_Main()
{
    if (Kit_Start() == -1) {
        Kit_End();
        return -1;
    }
    Game_StartUp(Game);
    for (;;) {
        if (Kit_Pump() != 0)
            break;
        // Shows what the previous pass drew; the first present shows an empty screen.
        if (Kit_Present() != 0)
            break;
        if (Kit_Clear() != 0)
            break;
        if (Kit_EscHeld())
            break;
        Game_FrameBody(Game);
    }
    // Released explicitly: some systems kill a process that exits holding its window.
    Kit_End();
    return 0;
}
