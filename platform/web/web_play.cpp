#include "platform/web/web_play.h"

#include "platform/kit.h"
#include "platform/kit_game.h"
#include "platform/web/web_recorder.h"

int WebPlay_Start()
{
    if (Kelmo_Start() == -1) {
        return -1;
    }
    // Start-up loads the images but leaves the rest of the game as an earlier run of this
    // page left it (a replay watched): back to a fresh start, with the seed just dealt.
    Kelmo_Restart();
    WebRecorder_Start();
    return 0;
}

bool WebPlay_Pass()
{
    if (!Kelmo_Pass()) {
        return false;
    }
    // Nothing reads events between the frame body and here: this is the pad it saw.
    WebRecorder_Frame(Kit_PadState());
    return true;
}

void WebPlay_End()
{
    Kelmo_End();
    WebRecorder_Finish();
}
