// The game record: every counter and flag of play, one instance for the whole run.
#pragma once

struct BlocksGame {
    int Count_ClearedRows;   // rows emptied by the last lock, counted down by the collapse
    int TextColor;           // colour of "NEXT", the score and the game-over prompt
    int BlockType_Now;       // type 0 to 6 of the active block
    int BlockType_Next1;     // first queued type (the preview)
    int BlockType_Next2;
    int BlockType_Next3;
    int Counter_PushOneMove; // frames a side key has been held, for the auto-repeat
    int Count_Landing;       // frames the active block has rested
    int Limit_Landing;       // lock delay
    int Count_Drop;          // frames since the last gravity step
    int Interval_Drop;       // gravity interval
    int Count_Pause;         // frames of the post-lock pause so far
    int Limit_Pause;         // post-lock pause length
    int BlocksRotation;      // rotation 0 to 3 of the active block
    int BlocksPosition_X;    // grid column of the active shape's left edge (-1 to 9)
    int BlocksPosition_Y;    // grid row of the active shape's top edge
    int Score;
    int InputBits;           // pad state sampled this frame; 0 during the pause
    bool Flag_FirstBlock;    // the game's first block is still to be dealt and loaded
    bool Flag_PreviewStale;  // rebuild BlockSet_Next and Blocks_Preview from BlockType_Next1
    bool Flag_QueueAdvanced; // the queue moved up this frame; the next block may be loaded
    bool Flag_AdvanceBlock;  // after a lock: take the next block from the queue
    bool Flag_CheckRows;     // a block was just locked; look for full rows
    bool Flag_CollapseRows;  // rows were emptied; close the gaps
    bool Flag_DropStep;      // a one-row step down is due
    bool Flag_GameOver;      // play has ended; every rule stops
    bool Flag_RotateHeld;    // a rotation key is held and has acted
    bool Flag_SideFresh;     // the next side press moves at once
    bool Flag_LockRequest;   // lock the active shape now
    bool Flag_Resting;       // the active shape cannot move down
    bool Flag_ResetPending;  // a block was locked; the next-block reset is due after the pause
    bool Flag_Pause;         // the post-lock pause is running
    bool Flag_TileLoadError; // the tile strip failed to load
    bool Flag_FrameLoadError; // the field frame failed to load
};

// Where every block enters the well: the top-left corner of its box (row and column of the
// grid) and its rotation. The resets put the block there.
constexpr int BlocksGame_EntryRow = 0;
constexpr int BlocksGame_EntryColumn = 4;
constexpr int BlocksGame_EntryRotation = 0;

// Once at start-up, before the four images of the record's game are loaded (the load
// flags start clear; main/ loads the images straight after and sets them).
void BlocksGame_Create(BlocksGame& game);
// Every title frame, so that a game always starts from scratch.
void BlocksGame_ResetForTitle(BlocksGame& game);
// In the frame that ends a post-lock pause. Leaves every flag alone.
void BlocksGame_ResetForNextBlock(BlocksGame& game);
