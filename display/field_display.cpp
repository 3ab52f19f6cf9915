/*
 * Draws one frame of the game screen from the model's grids. The active block and the landed cells
 * are first copied into two shared draw grids, and the drawing functions then read those grids, so
 * the copying has to come first. Later images cover earlier ones, which makes the order of the
 * calls matter: frame, then grids or game-over overlay, then preview and score.
 */
#include "display/field_display.h"

#include "display/images.h"
#include "display/layout.h"
#include "model/blocks_game.h"
#include "model/grids.h"
#include "platform/kit.h"

namespace {

bool IsBlockCode(int code)
{
    // These codes index Image_Tiles at code - 1; other values draw nothing.
    return code >= 1 && code <= 7;
}

void DrawGridTiles(const int grid[Grid_Rows][Grid_Columns])
{
    for (int r = 0; r < Grid_Rows; ++r)
        for (int c = 0; c < Grid_Columns; ++c)
            if (IsBlockCode(grid[r][c]))
                Kit_DrawImage(Grid_Left + Cell_Pixels * c, Grid_Top + Cell_Pixels * r, Image_Tiles[grid[r][c] - 1]);
}

// Copies the landed cells and the active block into the two draw grids.
void ComposeFields(const BlocksGame& game)
{
    // While the flag is set the active block is not copied, but the landed cells below still are.
    if (!game.Flag_Pause) {
        for (int i = 0; i < Shape_Size; ++i)
            for (int j = 0; j < Shape_Size; ++j) {
                const int row = game.BlocksPosition_Y + i;
                const int column = game.BlocksPosition_X + j;
                // The shape's square may hang over the well's edge. With BlocksPosition_X at -1,
                // its column 0 falls on -1 and is skipped, while its column 1 lands in column 0.
                if (Blocks_Now[i][j] != Cell_Empty && row >= 0 && row < Grid_Rows && column >= 0
                    && column < Grid_Columns)
                    Field_DrawBlocks[row][column] = Blocks_Now[i][j];
            }
    }
    for (int r = 0; r < Grid_Rows; ++r)
        for (int c = 0; c < Grid_Columns; ++c)
            Field_DrawLanded[r][c] = Field[r][c];
}

void DrawBlocksField()
{
    DrawGridTiles(Field_DrawBlocks);
}

void DrawLandedField()
{
    DrawGridTiles(Field_DrawLanded);
}

void DrawNext(const BlocksGame& game)
{
    Kit_DrawText(Layout_Next.x, Layout_Next.y, game.TextColor, "NEXT");
    for (int i = 0; i < Shape_Size; ++i)
        for (int j = 0; j < Shape_Size; ++j)
            if (IsBlockCode(Blocks_Preview[i][j]))
                Kit_DrawImage(Preview_Left + Cell_Pixels * j, Preview_Top + Cell_Pixels * i, Image_Tiles[Blocks_Preview[i][j] - 1]);
}

// Reads the landed grid that ComposeFields has just filled; the active block is not drawn here.
void DrawGameOver(const BlocksGame& game)
{
    // The stack stays in view, greyed, under the banner: every landed cell gets the
    // over-block tile.
    for (int r = 0; r < Grid_Rows; ++r)
        for (int c = 0; c < Grid_Columns; ++c)
            if (Field_DrawLanded[r][c] >= 1 && Field_DrawLanded[r][c] <= Cell_Over)
                Kit_DrawImage(Grid_Left + Cell_Pixels * c, Grid_Top + Cell_Pixels * r, Image_BlockOver);
    Kit_DrawImage(Layout_GameOverImage.x, Layout_GameOverImage.y, Image_GameOver);
    Kit_DrawText(Layout_GameOverPrompt.x, Layout_GameOverPrompt.y, game.TextColor, "Push Z Key TO RESULT");
}

} // namespace

void DrawFieldDisplay(const BlocksGame& game, bool gameOverShown)
{
    ComposeFields(game);
    Kit_DrawImage(Layout_FieldFrame.x, Layout_FieldFrame.y, Image_FieldFrame);
    if (gameOverShown) {
        DrawGameOver(game);
    } else {
        // Landed tiles go on top where both grids fill a cell.
        DrawBlocksField();
        DrawLandedField();
    }
    DrawNext(game);
    Kit_DrawFormat(Layout_Score.x, Layout_Score.y, game.TextColor, "SCORE %d", game.Score);
}
