// Start-up work that needs no window, and the body of one frame.
#pragma once

struct BlocksGame;

// Colours, the result image and the record with its images.
void Game_StartUp(BlocksGame& game);
// Back to the state Game_StartUp left, without loading the images again: the handles and
// the record's load flags stay as they are.
void Game_Restart(BlocksGame& game);
// Everything one frame does after the kit's pump, present, clear and Esc test, ending with
// the sounds of what it changed.
void Game_FrameBody(BlocksGame& game);

// Every module-level variable of the game (scene state, image handles, grids and shapes)
// back to its value at start-up. A new module-level variable belongs in its module's reset.
void Game_ResetModuleState();
