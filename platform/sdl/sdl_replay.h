// A replay played in an SDL kit's picture, as each kit's watcher plays it (the desktop's
// window, the page's canvas): the game back at its start as the recorded run started,
// each frame fed the replay's pad, only the last of the frames run for one shown frame
// drawn; and, once every frame has run, how it came out against the file's header.
#pragma once

#include "platform/replay/replay_file.h"
#include "platform/replay/replay_pads.h"
#include "platform/replay/watch_state.h"

#include <cstdint>

struct SdlReplay {
    Replay replay;                  // the file, read and checked (replay_file.h)
    PadReader pads;
    std::uint32_t frames = 0;       // frames run since the start
    WatchEnd end;                   // set once every frame has run
    // Called after each frame run, with the frames run so far (a test watches through it).
    void (*afterFrame)(void* context, std::uint32_t frames) = nullptr;
    void* context = nullptr;
};

// The images whose loads failed in the recorded run fail here too: called before the kit
// starts and loads them.
void SdlReplay_RefuseImages(const ReplayHeader& header);
// An image that loaded in the recorded run but failed here (the replay may then play
// otherwise than it was played), or nullptr.
const char* SdlReplay_LostImage(const ReplayHeader& header);
// The images whose loads have failed since start-up, as a replay's header holds them: for
// the recorder of a run.
std::uint8_t SdlReplay_MissingImages();

// Runs `count` frames (fewer once the replay ends); only the last one run is drawn.
void SdlReplay_Run(SdlReplay& player, std::uint32_t count);
// Back to the start as the recorded run started (the kit started), then `frames` frames
// run again with only the last one drawn.
void SdlReplay_RunTo(SdlReplay& player, std::uint32_t frames);
