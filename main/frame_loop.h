// The program: start-up, the frame loop, shut-down. A kit's program entry calls them
// through the seam, platform/kit_game.h, which declares them.
#pragma once

#include "platform/kit_game.h"

struct BlocksGame;

// The one game record, for what watches the running program from outside (bench/).
const BlocksGame& Kelmo_Record();
