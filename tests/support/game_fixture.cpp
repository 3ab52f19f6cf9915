/*
 * Gives tests a known starting point: it sets the game's global scene state, images, grids and
 * block shapes to zero and resets the scripted kit. It also turns rows of text into the playing
 * field and field rows back into text.
 */
#include "tests/support/game_fixture.h"

#include "main/images.h"
#include "main/scene_state.h"
#include "tests/support/scripted_kit.h"

#include <cstring>

void ZeroProcessState()
{
    Scene = 0;
    FinalScore = 0;
    Flag_GameOverShown = false;
    Flag_AssetError = false;
    DebugMode = false;
    Color_White = 0;
    Color_Title = 0;
    Image_Result = 0;
    for (int& tile : Image_Tiles)
        tile = 0;
    Image_FieldFrame = 0;
    Image_GameOver = 0;
    Image_BlockOver = 0;
    Grid_Clear(Field);
    Grid_Clear(Field_Hit);
    Grid_Clear(Field_DrawLanded);
    Grid_Clear(Field_DrawBlocks);
    std::memset(Blocks_Now, 0, sizeof Blocks_Now);
    std::memset(Blocks_Spin, 0, sizeof Blocks_Spin);
    std::memset(Blocks_Preview, 0, sizeof Blocks_Preview);
    std::memset(BlockSet_Now, 0, sizeof BlockSet_Now);
    std::memset(BlockSet_Next, 0, sizeof BlockSet_Next);
    ScriptedKit_Reset();
}

// The last text lands on bottomRow and the others on the rows before it: two texts with bottomRow
// 19 fill rows 18 and 19. Cells past a short text stay 0.
void Field_FromText(const char* const* rows, int count, int bottomRow)
{
    Grid_Clear(Field);
    for (int k = 0; k < count; ++k) {
        const int r = bottomRow - (count - 1 - k);
        const char* text = rows[k];
        for (int c = 0; c < Grid_Columns && text[c]; ++c)
            Field[r][c] = text[c] == '.' ? 0 : text[c] - '0';
    }
}

const char* Field_RowText(int row)
{
    // Static, so each call overwrites the text the previous call returned.
    static char text[Grid_Columns + 1];
    for (int c = 0; c < Grid_Columns; ++c)
        text[c] = Field[row][c] == 0 ? '.' : static_cast<char>('0' + Field[row][c]);
    text[Grid_Columns] = '\0';
    return text;
}
