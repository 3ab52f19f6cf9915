#include "display/images.h"

#include "display/layout.h"
#include "model/blocks_game.h"
#include "platform/kit.h"

int Image_Result;
int Image_Tiles[Tile_Count];
int Image_FieldFrame;
int Image_GameOver;
int Image_BlockOver;

void Images_LoadResult()
{
    Image_Result = Kit_LoadImage("Bitmap\\Result.bmp");
}

void Images_LoadRecordImages(BlocksGame& game)
{
    if (Kit_LoadTiles("Bitmap\\tetblock.bmp", Tile_Count, 7, 1, 16, 16, Image_Tiles) == -1)
        game.Flag_TileLoadError = true;
    Image_FieldFrame = Kit_LoadImage("Bitmap\\FieldFrame.png");
    if (Image_FieldFrame == -1)
        game.Flag_FrameLoadError = true;
    Image_GameOver = Kit_LoadImage("Bitmap\\gameover.png");
    Image_BlockOver = Kit_LoadImage("Bitmap\\tetblockover.bmp");
}

void Images_DrawFailureLines(const BlocksGame& game, int color)
{
    if (game.Flag_TileLoadError)
        Kit_DrawFormat(Layout_TileErrorLine.x, Layout_TileErrorLine.y, color,
            "Error!! BitmapReadError!! NotFound=>Bitmap\\tetblock.bmp\nPlease push Esc key!!");
    if (game.Flag_FrameLoadError)
        Kit_DrawFormat(Layout_FrameErrorLine.x, Layout_FrameErrorLine.y, color,
            "Error!! BitmapReadError!! NotFound=>Bitmap\\FieldFrame.png\nPlease push Esc key!!");
}

void Images_Reset()
{
    Image_Result = 0;
    for (int& tile : Image_Tiles)
        tile = 0;
    Image_FieldFrame = 0;
    Image_GameOver = 0;
    Image_BlockOver = 0;
}
