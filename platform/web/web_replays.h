// What the page asks of the replay codec for the games it keeps (replays_store.js and
// replays_list.js): a journal made into a replay file, and a replay's link. The page hands
// over the bytes (page_bytes.h) and calls; the answer is in Module.kelmoAnswer when the call
// returns: the fields asked for, or `error`, the codec's one line.
#pragma once

// The journal in the page's bytes, whose `frames` frames came to that score and hash, as a
// replay file: { bytes, frames, score, playedAt (seconds since 1970), hash (16 hex
// digits), name (the file's, replay_file.h) }. A journal that does not hold all those
// frames gets an error.
extern "C" void kelmo_replay_of_journal(unsigned frames, int score, unsigned hashHigh, unsigned hashLow);
// The link of the replay file in the page's bytes: { link: "#r=..." }, for the page to
// put its address before.
extern "C" void kelmo_replay_link();
