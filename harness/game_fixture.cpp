/*
 * Resets the process state for a run and turns Field into text and back, one character a cell.
 */
#include "harness/game_fixture.h"

#include "main/scenes.h"
#include "platform/scripted/scripted_kit.h"

void ZeroProcessState()
{
    Game_ResetModuleState();
    ScriptedKit_Reset();
}

void Field_FromText(const char* const* rows, int count, int bottomRow)
{
    Grid_Clear(Field);
    for (int k = 0; k < count; ++k) {
        // With 3 rows and bottomRow 20, rows 0, 1 and 2 land on 18, 19 and 20.
        const int r = bottomRow - (count - 1 - k);
        const char* text = rows[k];
        for (int c = 0; c < Grid_Columns && text[c]; ++c)
            Field[r][c] = text[c] == '.' ? 0 : text[c] - '0';
    }
}

const char* Field_RowText(int row)
{
    // Shared by all calls, so the next call overwrites the text returned before.
    static char text[Grid_Columns + 1];
    for (int c = 0; c < Grid_Columns; ++c)
        text[c] = Field[row][c] == 0 ? '.' : static_cast<char>('0' + Field[row][c]);
    text[Grid_Columns] = '\0';
    return text;
}
