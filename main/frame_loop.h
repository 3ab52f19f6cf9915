// The program: start-up, the frame loop, shut-down.
#pragma once

// Returns the exit code: -1 when the kit cannot start, otherwise 0.
int Kelmo_Main();
