/*
 * Owns the grids, shapes and rotation sets shared by the rules and the display, empties them, and
 * cuts single rotations out of a set.
 */
#include "model/grids.h"

#include "model/block_table.h"

int Field[Grid_Rows][Grid_Columns];
int Field_Hit[Grid_Rows][Grid_Columns];
int Field_DrawLanded[Grid_Rows][Grid_Columns];
int Field_DrawBlocks[Grid_Rows][Grid_Columns];
int Blocks_Now[Shape_Size][Shape_Size];
int Blocks_Spin[Shape_Size][Shape_Size];
int Blocks_Preview[Shape_Size][Shape_Size];
int BlockSet_Now[RotationSet_Size];
int BlockSet_Next[RotationSet_Size];

void Grid_Clear(int grid[Grid_Rows][Grid_Columns])
{
    for (int r = 0; r < Grid_Rows; ++r)
        for (int c = 0; c < Grid_Columns; ++c)
            grid[r][c] = Cell_Empty;
}

void Grids_Reset()
{
    Grid_Clear(Field);
    // This removes the walls and floor too, so they must be written again before the grid can stop
    // a block.
    Grid_Clear(Field_Hit);
    Grid_Clear(Field_DrawLanded);
    Grid_Clear(Field_DrawBlocks);
    for (int i = 0; i < Shape_Size; ++i)
        for (int j = 0; j < Shape_Size; ++j) {
            Blocks_Now[i][j] = Cell_Empty;
            Blocks_Spin[i][j] = Cell_Empty;
            Blocks_Preview[i][j] = Cell_Empty;
        }
    for (int k = 0; k < RotationSet_Size; ++k) {
        BlockSet_Now[k] = Cell_Empty;
        BlockSet_Next[k] = Cell_Empty;
    }
}

// A set row holds 16 cells, four per rotation: row 2 of rotation 1 starts at 2 * 16 + 4 = 36. The
// rotation must be 0 to 3, the range of Rotation_Offset.
void Shape_FromSet(int shape[Shape_Size][Shape_Size], const int set[RotationSet_Size], int rotation)
{
    for (int i = 0; i < Shape_Size; ++i)
        for (int j = 0; j < Shape_Size; ++j)
            shape[i][j] = set[i * 16 + Rotation_Offset[rotation] + j];
}
