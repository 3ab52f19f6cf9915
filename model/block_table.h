// The seven block shapes in their four rotations, as constant data. Rotations are stored,
// not computed: a rotation replaces the box's contents, with no pivot and no nudging.
#pragma once

#include "model/grids.h"

constexpr int Block_Types = 7;

// Type t owns rows BlockTable_Base[t] to BlockTable_Base[t] + 3; each row holds that shape
// row for rotations 0, 1, 2 and 3, four columns each. Cell code = type + 1.
extern const int BlockTable[28][16];
extern const int BlockTable_Base[8];
extern const int Rotation_Offset[4];

// set = the four rotations of `type`, copied whole from the table.
void RotationSet_FromTable(int set[RotationSet_Size], int type);
