// The five images, loaded once at start-up and kept for the whole run.
#pragma once

struct BlocksGame;

constexpr int Tile_Count = 7;

extern int Image_Result;
extern int Image_Tiles[Tile_Count]; // tile k is drawn for cell code k + 1
extern int Image_FieldFrame;
extern int Image_GameOver;
extern int Image_BlockOver;

// Before the record exists; a failure is not reported.
void Images_LoadResult();
// The four images of the record's game, straight after the record is created; sets the
// record's flags for the two essential ones.
void Images_LoadRecordImages(BlocksGame& game);
// The lines that tell the player an essential image is missing.
void Images_DrawFailureLines(const BlocksGame& game, int color);
// Every handle back to its value at start-up (0, not the -1 of a failed load).
void Images_Reset();
