// The catalogue of shapes: the properties the rules rely on, one row per type.
#include "model/block_table.h"
#include "model/grids.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Cells {
    bool at[4][4];
};

Cells Rotation(int type, int r)
{
    Cells c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            c.at[i][j] = BlockTable[BlockTable_Base[type] + i][Rotation_Offset[r] + j] != 0;
    return c;
}

// A quarter turn anticlockwise as seen on screen (row 0 at the top): the right column
// becomes the top row.
Cells TurnAnticlockwise(const Cells& c)
{
    Cells t{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t.at[i][j] = c.at[j][3 - i];
    return t;
}

// Shifted up and left until it touches the box's top and left edges.
Cells Normalised(const Cells& c)
{
    int top = 4, left = 4;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (c.at[i][j]) {
                top = i < top ? i : top;
                left = j < left ? j : left;
            }
    Cells n{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (c.at[i][j])
                n.at[i - top][j - left] = true;
    return n;
}

bool Same(const Cells& a, const Cells& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a.at[i][j] != b.at[i][j])
                return false;
    return true;
}

std::string Text(int type, int r)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (i)
            text += '/';
        for (int j = 0; j < 4; ++j)
            text += static_cast<char>('0' + BlockTable[BlockTable_Base[type] + i][Rotation_Offset[r] + j]);
    }
    return text;
}

struct ShapeCase {
    const char* name;
    const char* rotation0;
    int rows0;         // the box rows rotation 0 occupies, as a bit set
    bool repeats;      // rotation 2 = rotation 0 and rotation 3 = rotation 1
};

const ShapeCase Shapes[] = {
    {"square", "0000/0110/0110/0000", 0b0110, true},
    {"bar", "0000/2222/0000/0000", 0b0010, true},
    {"L", "0000/3330/3000/0000", 0b0110, false},
    {"J", "0000/4440/0040/0000", 0b0110, false},
    {"Z", "0000/5500/0550/0000", 0b0110, true},
    {"S", "0000/0660/6600/0000", 0b0110, true},
    {"T", "0000/7770/0700/0000", 0b0110, false},
};

TEST(BlockTable, EveryShapeHasTheRulesProperties)
{
    for (int type = 0; type < Block_Types; ++type) {
        const ShapeCase& s = Shapes[type];
        SCOPED_TRACE(s.name);
        EXPECT_EQ(Text(type, 0), s.rotation0);
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE("rotation " + std::to_string(r));
            int cells = 0, rows = 0;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    const int code = BlockTable[BlockTable_Base[type] + i][Rotation_Offset[r] + j];
                    if (code == 0)
                        continue;
                    EXPECT_EQ(code, type + 1) << "cell " << i << "," << j;
                    ++cells;
                    rows |= 1 << i;
                    // Only the bar reaches past the box's top-left 3 x 3, and upright only in column 2.
                    if (type == 1 && r % 2 == 1) {
                        EXPECT_EQ(j, 2);
                    } else if (type != 1) {
                        EXPECT_TRUE(i < 3 && j < 3) << "cell " << i << "," << j;
                    }
                }
            EXPECT_EQ(cells, 4);
            if (r == 0) {
                EXPECT_EQ(rows, s.rows0);
            }
            // r to r + 1 turns the shape a quarter anticlockwise; the box does not follow the
            // turn, so the shape may shift inside it.
            const Cells turned = TurnAnticlockwise(Rotation(type, r));
            EXPECT_TRUE(Same(Normalised(turned), Normalised(Rotation(type, (r + 1) % 4))))
                << Text(type, r) << " turned is not " << Text(type, (r + 1) % 4);
        }
        EXPECT_EQ(Text(type, 2) == Text(type, 0) && Text(type, 3) == Text(type, 1), s.repeats);
    }
}

TEST(BlockTable, BasesAndOffsets)
{
    const int bases[8] = {0, 4, 8, 12, 16, 20, 24, 0};
    const int offsets[4] = {0, 4, 8, 12};
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(BlockTable_Base[t], bases[t]) << t;
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(Rotation_Offset[r], offsets[r]) << r;
}

TEST(BlockTable, RotationSetIsTheTypesFourRowsWhole)
{
    for (int type = 0; type < Block_Types; ++type) {
        int set[RotationSet_Size];
        RotationSet_FromTable(set, type);
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 16; ++k)
                ASSERT_EQ(set[row * 16 + k], BlockTable[4 * type + row][k]) << type;
        for (int r = 0; r < 4; ++r) {
            int shape[Shape_Size][Shape_Size];
            Shape_FromSet(shape, set, r);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    ASSERT_EQ(shape[i][j], set[i * 16 + r * 4 + j]) << type << " rotation " << r;
        }
    }
}

} // namespace
