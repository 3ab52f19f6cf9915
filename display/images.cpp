/*
 * Loads the game's images through the kit and keeps their handles in globals. The result image
 * loads by itself; the other four load together, and only the tiles and the field frame raise a
 * flag in the record when they fail. Images_DrawFailureLines works from those flags, not from the
 * handles.
 */
#include "display/images.h"

#include "display/layout.h"
#include "model/blocks_game.h"
#include "platform/kit.h"

#include <cstdio>

int Image_Result;
int Image_Tiles[Tile_Count];
int Image_FieldFrame;
int Image_GameOver;
int Image_BlockOver;

namespace {

// An image's name as the game writes it: in Bitmap\, with a backslash.
struct ImagePath {
    // The prefix takes 7 of the 39 usable characters, leaving 32 for the file name; snprintf cuts
    // a longer one short.
    char text[40];
    explicit ImagePath(KitImageFile file) { std::snprintf(text, sizeof text, "Bitmap\\%s", Kit_ImageFiles[file]); }
};

int LoadImage(KitImageFile file)
{
    return Kit_LoadImage(ImagePath(file).text);
}

} // namespace

void Images_LoadResult()
{
    Image_Result = LoadImage(KitImage_Result);
}

void Images_LoadRecordImages(BlocksGame& game)
{
    if (Kit_LoadTiles(ImagePath(KitImage_Tiles).text, Tile_Count, 7, 1, 16, 16, Image_Tiles) == -1)
        game.Flag_TileLoadError = true;
    Image_FieldFrame = LoadImage(KitImage_FieldFrame);
    if (Image_FieldFrame == -1)
        game.Flag_FrameLoadError = true;
    Image_GameOver = LoadImage(KitImage_GameOver);
    Image_BlockOver = LoadImage(KitImage_BlockOver);
}

void Images_DrawFailureLines(const BlocksGame& game, int color)
{
    // Both messages can show at once: this one fills two 16-pixel lines from y 32, ending where
    // the frame's begins at 64.
    if (game.Flag_TileLoadError)
        Kit_DrawFormat(Layout_TileErrorLine.x, Layout_TileErrorLine.y, color,
            "Error!! BitmapReadError!! NotFound=>Bitmap\\%s\nPlease push Esc key!!", Kit_ImageFiles[KitImage_Tiles]);
    if (game.Flag_FrameLoadError)
        Kit_DrawFormat(Layout_FrameErrorLine.x, Layout_FrameErrorLine.y, color,
            "Error!! BitmapReadError!! NotFound=>Bitmap\\%s\nPlease push Esc key!!", Kit_ImageFiles[KitImage_FieldFrame]);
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
