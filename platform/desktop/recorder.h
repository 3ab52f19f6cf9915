// Records the game of a run, from its first frame to its last: the seed, the images that
// failed to load and the pad state of every frame the game ran, into a journal in the
// replays folder (journal.h), and at the end of the run a replay file built from it
// (replay_store.h), with the score and the state hash the game came to.
//
// The frame loop only appends a pad change to memory set aside for it; half a second in,
// then every five seconds of frames (or sooner, when that memory is half full), the batch
// goes to the journal with one plain write (journal_writer.h). Nothing is allocated and
// nothing waits for the disk inside a frame.
//
// A folder that cannot be written costs the replay and one line on stderr, never the game.
// A full disk costs neither: recording stops, the game goes on, and the journal stays for
// the next start to make the replay of, once there is room.
#pragma once

#include "platform/desktop/user_files.h"

#include <cstddef>
#include <cstdint>

// Starts the journal in `folder` (which must stay open until Recorder_Finish) for a run
// seeded with `seed` whose loads of those images failed.
void Recorder_Start(const UserFolder& folder, std::uint32_t seed, std::uint8_t missingImages);
// After each pass whose frame body ran: the pad state that body saw.
void Recorder_Frame(int pad);
// Once the run has ended: the last batch, then the replay file (the score and hash come
// from the game through the seam), and the journal goes; when the replay cannot be
// written the journal stays. The name of the replay kept goes
// to `kept` (empty when none was).
void Recorder_Finish(char* kept = nullptr, std::size_t size = 0);
