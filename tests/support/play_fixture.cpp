/*
 * Runs the game without a player, through the scripted kit. Play_StartGame clears the state and
 * passes the title, and Play_Frame then runs one frame body per call, with pads that
 * Pads_FromScript can read from text. Play_PlaceBlock swaps the block and queue between frames.
 */
#include "tests/support/play_fixture.h"

#include "main/scenes.h"
#include "model/block_table.h"
#include "model/blocks_game.h"
#include "model/grids.h"
#include "platform/kit.h"
#include "harness/game_fixture.h"
#include "platform/scripted/scripted_kit.h"

void Play_StartGame(BlocksGame& game, std::uint32_t seed)
{
    ZeroProcessState();
    // Seeded before start-up, so whatever start-up draws comes from this seed.
    Kit_SeedRandom(seed);
    game = BlocksGame{};
    Game_StartUp(game);
    Play_Frame(game, Pad_Z);
}

void Play_Frame(BlocksGame& game, int pad)
{
    ScriptedKit_SetPad(pad);
    ScriptedKit_BeginFrame();
    Game_FrameBody(game);
}

void Play_PlaceBlock(BlocksGame& game, int type, int rotation, int row, int column, int next1)
{
    // The fillers are the lowest types that are neither type nor next1: type 2 with next1 5 gives
    // the queue 2, 5, 0, 1.
    int queue[4] = {type, next1, -1, -1};
    int filled = 2;
    for (int t = 0; t < Block_Types && filled < 4; ++t)
        if (t != type && t != next1)
            queue[filled++] = t;
    game.BlockType_Now = queue[0];
    game.BlockType_Next1 = queue[1];
    game.BlockType_Next2 = queue[2];
    game.BlockType_Next3 = queue[3];
    RotationSet_FromTable(BlockSet_Now, type);
    Shape_FromSet(Blocks_Now, BlockSet_Now, rotation);
    RotationSet_FromTable(BlockSet_Next, next1);
    Shape_FromSet(Blocks_Preview, BlockSet_Next, 0);
    game.BlocksRotation = rotation;
    game.BlocksPosition_Y = row;
    game.BlocksPosition_X = column;
    game.Flag_FirstBlock = false;
    game.Flag_PreviewStale = false;
    game.Flag_QueueAdvanced = false;
    game.Flag_AdvanceBlock = false;
}

namespace {

int KeyBit(char key)
{
    switch (key) {
    case 'D': return Pad_Down;
    case 'L': return Pad_Left;
    case 'R': return Pad_Right;
    case 'U': return Pad_Up;
    case 'Z': return Pad_Z;
    case 'X': return Pad_X;
    case '-': return 0;
    // 0 already means nothing held, so an unknown key needs -1.
    default: return -1;
    }
}

} // namespace

// "DL*3 -" gives Down and Left together for three frames, then one empty frame, and returns 4. An
// empty script returns 0.
int Pads_FromScript(const char* script, int* pads, int capacity)
{
    int frames = 0;
    const char* p = script;
    for (;;) {
        while (*p == ' ')
            ++p;
        if (!*p)
            return frames;
        int pad = 0;
        // Tells '-', whose bit is 0, from a token without keys such as "*5", which is refused
        // below.
        bool keys = false;
        for (; *p && *p != ' ' && *p != '*'; ++p) {
            const int bit = KeyBit(*p);
            if (bit < 0)
                return -1;
            pad |= bit;
            keys = true;
        }
        int count = 1;
        if (*p == '*') {
            ++p;
            count = 0;
            for (; *p >= '0' && *p <= '9'; ++p)
                count = count * 10 + (*p - '0');
            // "Z*", "Z*0" and "Z*3L" all end here.
            if (count == 0 || (*p && *p != ' '))
                return -1;
        }
        // Checked before the token's frames are written, so they cannot run past capacity. Frames
        // of earlier tokens stay in pads on failure.
        if (!keys || frames + count > capacity)
            return -1;
        for (int k = 0; k < count; ++k)
            pads[frames++] = pad;
    }
}
