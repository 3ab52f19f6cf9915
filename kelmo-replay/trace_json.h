// One frame of a headless run as one line of JSON: the scene state, the record, the grids
// and the frame's draws.
#pragma once

#include <cstdio>

struct BlocksGame;

void TraceJson_WriteFrame(std::FILE* out, unsigned long long frame, const BlocksGame& game);
// Where the game screen's parts lie in the picture (display/layout.h), as one line of JSON,
// for scripts that look for them in screenshots.
void TraceJson_WriteLayout(std::FILE* out);
