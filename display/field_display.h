// The game screen: the well, its blocks, the preview, the score and the game-over overlay.
#pragma once

struct BlocksGame;

// The whole game screen of one frame, in drawing order; the game-over overlay replaces the
// grids once the game-over screen shows.
void DrawFieldDisplay(const BlocksGame& game, bool gameOverShown);
