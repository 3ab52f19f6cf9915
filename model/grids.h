// The grids and shapes the rules work on. One instance each, zero at start-up.
//
// A grid is 26 rows x 12 columns of cell codes, row 0 at the top; columns 1 to 10 of rows
// 0 to 20 form the well. A shape is a 4 x 4 box whose top-left corner stands at the block's
// position. A rotation set holds four rotations: element (row, rotation, column) is
// [row * 16 + rotation * 4 + column].
#pragma once

constexpr int Grid_Rows = 26;
constexpr int Grid_Columns = 12;
constexpr int Shape_Size = 4;
constexpr int RotationSet_Size = 64;

// The well: grid columns 1 to 10 of rows 0 to 20. Column 0 and the last column are its
// walls, the rows below it its floor.
constexpr int Well_FirstColumn = 1;
constexpr int Well_Columns = 10;
constexpr int Well_LastColumn = Well_FirstColumn + Well_Columns - 1;
constexpr int Well_Rows = 21;
constexpr int Well_BottomRow = Well_Rows - 1;
static_assert(Well_LastColumn + 1 == Grid_Columns - 1 && Well_Rows < Grid_Rows,
              "the well lies inside the grid, between its walls and above its floor");

// Cell codes.
constexpr int Cell_Empty = 0;
constexpr int Cell_Over = 8; // the over-block code
constexpr int Cell_Wall = 9; // wall or floor, only in Field_Hit

extern int Field[Grid_Rows][Grid_Columns];            // landed cells
extern int Field_Hit[Grid_Rows][Grid_Columns];        // landed cells plus walls and floor
extern int Field_DrawLanded[Grid_Rows][Grid_Columns]; // this frame's landed cells to draw
extern int Field_DrawBlocks[Grid_Rows][Grid_Columns]; // this frame's active block to draw
extern int Blocks_Now[Shape_Size][Shape_Size];        // the active block's rotation
extern int Blocks_Spin[Shape_Size][Shape_Size];       // a rotation being tried
extern int Blocks_Preview[Shape_Size][Shape_Size];    // rotation 0 of the first queued block
extern int BlockSet_Now[RotationSet_Size];            // rotations of the active block
extern int BlockSet_Next[RotationSet_Size];           // rotations of the first queued block

void Grid_Clear(int grid[Grid_Rows][Grid_Columns]);
// Every grid, shape and rotation set above back to zero, as at start-up.
void Grids_Reset();
// shape = rotation `rotation` of `set`.
void Shape_FromSet(int shape[Shape_Size][Shape_Size], const int set[RotationSet_Size], int rotation);
