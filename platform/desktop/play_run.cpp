// Playing: the game in its window, recorded as it is played.
#include "platform/desktop/desktop_run.h"

#include "platform/desktop/kit_mode.h"
#include "platform/desktop/left_journals.h"
#include "platform/desktop/recorder.h"
#include "platform/desktop/replay_store.h"
#include "platform/kit.h"
#include "platform/kit_game.h"
#include "platform/sdl/sdl_kit.h"
#include "platform/sdl/sdl_replay.h"

#include <cstdio>

int DesktopRun_Play(const RunObserver* observer)
{
    static UserFolder replays;
    UserFileError error;
    const bool kept = ReplayStore_Open(replays, error);
    if (!kept) {
        std::fprintf(stderr, "kelmo: this game's replay is not kept: %s\n", error.text);
    }
    if (kept) {
        LeftJournals_Keep(replays);
    }

    KitMode_Set(KitMode::Play);
    if (Kelmo_Start() == -1) {
        UserFiles_Close(replays);
        return -1;
    }
    // Start-up loads the images but leaves the rest of the game as any earlier run in this
    // process left it (the journals played headless above): back to a fresh start. The
    // seed the kit has just given stays.
    Kelmo_Restart();
    if (kept) {
        Recorder_Start(replays, SdlKit_ClockSeed, SdlReplay_MissingImages());
    }
    std::uint32_t frames = 0;
    for (;;) {
        if (observer != nullptr && observer->beforePass != nullptr) {
            observer->beforePass(observer->context, frames);
        }
        if (!Kelmo_Pass()) {
            break;
        }
        // Nothing reads events between the frame body and here: this is the pad it saw.
        Recorder_Frame(Kit_PadState());
        ++frames;
        if (observer != nullptr && observer->afterFrame != nullptr) {
            observer->afterFrame(observer->context, frames);
        }
    }
    // The window goes first; the replay is written once the player no longer waits for it.
    Kelmo_End();
    Recorder_Finish();
    UserFiles_Close(replays);
    return 0;
}
