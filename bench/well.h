// Where the game's well lies in its 640 x 480 picture: the latency probe watches it, and the
// bare loop draws its tiles and its key square inside it, so both see the same place.
#pragma once

constexpr int Well_Left = 240;
constexpr int Well_Top = 64;
constexpr int Well_Columns = 10;
constexpr int Well_Rows = 21;
constexpr int Well_Cell = 16;
