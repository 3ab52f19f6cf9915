// Journals that killed runs left in the replays folder become replays. Each is played
// headless: the kit started in its Headless mode (kit_mode.h), the images answered as the
// journal's run had them, the pads fed from the journal and the random source seeded with
// its seed, each frame run by Kelmo_Frame alone; the score and the state hash come from
// the game through the seam. The kit is then ended again, so this runs before the kit is
// started for the run itself, and that run restarts the game (Kelmo_Restart) once it has
// started: start-up alone does not undo what the journals' frames did. A journal that a
// live copy of the game still holds is left alone; one whose game the folder already keeps
// as a replay (a run killed between the two) is removed. Temporary files that killed runs
// left go first (UserFiles_RemoveLeftovers).
#pragma once

#include "platform/desktop/user_files.h"

// Returns how many journals were played (0: the game was never started here).
int LeftJournals_Keep(const UserFolder& folder);
