// Watching a replay in the page's canvas, as the desktop's watcher does in its window: each
// pass (a shown frame) takes the watcher's keys (watch_keys.h: Space, '.', '+', '-', Home,
// End; the page's touch controls send the same keys), then runs the frames the speed asks
// for, only the last of them drawn (sdl_replay.h). A paused replay draws nothing and the
// canvas keeps its picture; a canvas made anew gets its frame drawn again. Nothing is
// recorded.
//
// The page hands over the replay (page_bytes.h) and is told, outside the picture:
//   Module.onKelmoWatch(title, line, frame, frames)  the title (watch_state.h: speed, paused,
//       and at the end whether frames, score and hash matched the file's header), the end
//       line once every frame has run ('' before), and the frames run of the replay's;
//       called when the title changes
//   Module.onKelmoReplayRefused(line)  the codec's one line for a replay that cannot play
//       (a link's begins with "link", as kelmo-replay says it; the page names a file)
//   Module.onKelmoWatchNote(line)      an image that loaded in the recorded run failed here
#pragma once

// Reads the replay in the page's bytes (a link's text when `link`), checked whole by the
// codec under this build's rules. False after telling the page why.
bool WebWatch_Load(bool link);
// The kit's start, pass and end for WebKit_Run while the replay read last is watched.
int WebWatch_Start();
bool WebWatch_Pass();
void WebWatch_End();
// True while a replay is watched: the kit then hands its key events to watch_keys.h.
bool WebWatch_Watching();

// For the page and its tests: the replay's frames run so far, and a jump to a frame (from
// the start, with only that frame drawn), paused there.
extern "C" unsigned kelmo_watch_frame();
extern "C" void kelmo_watch_seek(unsigned frame);
// The codec's caps, for the page to cut a file or link before it is read whole: the bytes
// of a file, and the characters after "#r=" in a link.
extern "C" unsigned kelmo_replay_size_cap();
extern "C" unsigned kelmo_replay_link_cap();
