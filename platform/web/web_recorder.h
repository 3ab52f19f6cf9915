// Records the page's run, from its first frame to its last, title frames included, as the
// desktop records its runs (journal_writer.h): the frame loop appends each pad change to a
// batch set aside at start-up, and half a second in, then every five seconds of frames, the
// batch goes to the page, which keeps the journal in the browser (replays_store.js, IndexedDB). Each batch comes with the
// score and the state hash its last frame came to, so the journal of a tab that was closed
// becomes a replay at the next start without being played again.
//
// The page tells the kit when it is hidden or closed (kelmo_recording_flush), and gets what
// the batch holds so far: a closed tab loses at most its last few seconds.
#pragma once

// Once the game has started (Kelmo_Start, Kelmo_Restart): the journal's header, with the
// seed the kit dealt from and the images that failed to load.
void WebRecorder_Start();
// After each pass whose frame body ran: the pad state that body saw.
void WebRecorder_Frame(int pad);
// Once the run has ended: the last batch, then the page is told the journal is whole.
void WebRecorder_Finish();

// The page is hidden or closed: what the batch holds so far goes to it now.
extern "C" void kelmo_recording_flush();
