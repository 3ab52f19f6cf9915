// Where the game screen's parts lie in the 640 x 480 picture. The drawing code places
// everything from here, and whatever has to find a part in a picture (the benchmarks, the
// tests, the page's close-up of the play area) asks here too, or asks kelmo-replay --layout,
// which prints these values.
#pragma once

#include "model/grids.h"

struct LayoutPoint {
    int x;
    int y;
};

struct LayoutRect {
    int x;
    int y;
    int width;
    int height;
};

constexpr int Cell_Pixels = 16;
// Text cells of the kit's fixed-pitch font.
constexpr int Text_CellWidth = 8;
constexpr int Text_CellHeight = 16;
// Grid cell (row r, column c) has its top-left corner at (Grid_Left + 16c, Grid_Top + 16r).
constexpr int Grid_Left = 224;
constexpr int Grid_Top = 64;
// Preview cell (row i, column j) of the next block at (Preview_Left + 16j, Preview_Top + 16i).
constexpr int Preview_Left = 288;
constexpr int Preview_Top = 16;

constexpr LayoutPoint Layout_FieldFrame{224, 80};
constexpr LayoutPoint Layout_Next{256, 64};
constexpr LayoutPoint Layout_Score{448, 128};
constexpr LayoutPoint Layout_GameOverImage{190, 200};
constexpr LayoutPoint Layout_GameOverPrompt{190, 420};
constexpr LayoutPoint Layout_GameOverLabel{0, 32};
constexpr LayoutPoint Layout_Title{223, 200};
constexpr LayoutPoint Layout_ResultImage{0, 0};
constexpr LayoutPoint Layout_ResultScore{250, 268};
constexpr LayoutPoint Layout_TileErrorLine{0, 32};
constexpr LayoutPoint Layout_FrameErrorLine{0, 64};
constexpr LayoutPoint Layout_DebugScene{0, 0};
constexpr LayoutPoint Layout_DebugValues{0, 48};
constexpr LayoutPoint Layout_DebugLabel{553, 0};

// The well (model/grids.h), inside the field frame's walls.
constexpr LayoutRect Layout_Well{Grid_Left + Cell_Pixels * Well_FirstColumn, Grid_Top, Cell_Pixels * Well_Columns,
                                 Cell_Pixels * Well_Rows};
// The field frame's image as the shipped one is: the walls and the floor around the well.
constexpr LayoutRect Layout_FieldFrameArea{Layout_FieldFrame.x, Layout_FieldFrame.y, Cell_Pixels * (Well_Columns + 2),
                                           Cell_Pixels * Well_Rows};

// What play needs in view while a block falls: the field frame, the preview and NEXT above
// it, and the score to its right, with room for "SCORE " and six digits.
constexpr LayoutRect Layout_PlayArea{Grid_Left, 0, Layout_Score.x + 12 * Text_CellWidth - Grid_Left,
                                     Layout_FieldFrame.y + Layout_FieldFrameArea.height};
// Once the game is over: the play area widened to the "GameOver!!" label at the left edge
// and to the prompt under the game-over image (one 16-pixel line of text).
constexpr LayoutRect Layout_GameOverArea{Layout_GameOverLabel.x, 0, Layout_PlayArea.x + Layout_PlayArea.width,
                                         Layout_GameOverPrompt.y + Text_CellHeight};
