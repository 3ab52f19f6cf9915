// The desktop program's two ways to run, each starting the kit (in its mode, kit_mode.h)
// and the game through the seam and running the frame loop itself:
// - playing: the game, recorded from its first frame to its last and kept as a replay
//   (recorder.h); journals that killed runs left behind become replays first
//   (left_journals.h);
// - watching a replay in the game's window, at the watcher's speed (watch_state.h), until
//   Esc or the window's close. It records nothing and takes no single-instance lock.
#pragma once

#include <cstdint>

// What a test sees of a run: called before each pass (a shown frame) and after each frame
// body, with the frames run so far. The program passes none.
struct RunObserver {
    void (*beforePass)(void* context, std::uint32_t frames) = nullptr;
    void (*afterFrame)(void* context, std::uint32_t frames) = nullptr;
    void* context = nullptr;
};

// Exit codes: 0, or -1 when the kit cannot start.
int DesktopRun_Play(const RunObserver* observer = nullptr);
// `what`: a replay file, a link holding one ("#r=" in it) or "last", the replay played
// last (replay_store.h). Exit codes: 0 once the watcher quits; 2 for a replay that cannot
// be read or played here (one line on stderr, and in a message box too when inMessageBox);
// -1 when the kit cannot start.
int DesktopRun_Watch(const char* what, const RunObserver* observer = nullptr, bool inMessageBox = false);
