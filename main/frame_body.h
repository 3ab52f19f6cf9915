// Start-up work that needs no window, and the body of one frame.
#pragma once

struct BlocksGame;

// Colours, the result image and the record with its images.
void Game_StartUp(BlocksGame& game);
// Everything one frame does after the kit's pump, present, clear and Esc test.
void Game_FrameBody(BlocksGame& game);
