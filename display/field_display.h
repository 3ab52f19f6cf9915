// The game screen: the well, its blocks, the preview, the score and the game-over overlay.
#pragma once

struct BlocksGame;

// Copies the landed cells and the active block into the two draw grids.
void ComposeFields(const BlocksGame& game);
void DrawBlocksField();
void DrawLandedField();
void DrawNext(const BlocksGame& game);
void DrawGameOver(const BlocksGame& game);
// The whole game screen of one frame, in drawing order; the game-over overlay replaces the
// grids once the game-over screen shows.
void DrawFieldDisplay(const BlocksGame& game, bool gameOverShown);
