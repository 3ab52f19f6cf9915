/*
 * Turns the pad bits into rotations, side steps and downward steps, each made only if its fit test
 * allows it. A rotation is built in Blocks_Spin and copied to Blocks_Now once it fits. During a
 * pause RotationKeys and MoveBlocks return before touching the held-key state, so a key held
 * throughout is not a new press afterwards.
 */
#include "rules/player_control.h"

#include "model/blocks_game.h"
#include "model/grids.h"
#include "platform/kit.h"
#include "rules/fit_tests.h"

namespace {

constexpr int SideRepeat_Frames = 10;

// Tries the rotation `rotation` where the box stands; a shape that does not fit is refused,
// never nudged.
void TryRotation(BlocksGame& game, int rotation)
{
    const int previous = game.BlocksRotation;
    game.BlocksRotation = rotation;
    Shape_FromSet(Blocks_Spin, BlockSet_Now, game.BlocksRotation);
    if (CanSpin(game)) {
        for (int i = 0; i < Shape_Size; ++i)
            for (int j = 0; j < Shape_Size; ++j)
                Blocks_Now[i][j] = Blocks_Spin[i][j];
    } else {
        game.BlocksRotation = previous;
    }
}

void SideMove(BlocksGame& game, bool (*canMove)(const BlocksGame&), int step)
{
    if (game.Flag_SideFresh) {
        if (canMove(game))
            game.BlocksPosition_X += step;
        // Spent even when the move was blocked; the next try then waits for the repeat.
        game.Flag_SideFresh = false;
    }
    // The first held frame brings the counter to 1 and the tenth to 10, so repeats start in the
    // eleventh.
    if (game.Counter_PushOneMove >= SideRepeat_Frames) {
        if (canMove(game))
            game.BlocksPosition_X += step;
    } else {
        ++game.Counter_PushOneMove;
    }
}

} // namespace

void RotationKeys(BlocksGame& game)
{
    if (game.Flag_GameOver || game.Flag_Pause)
        return;
    if (game.InputBits & Pad_Z) {
        if (!game.Flag_RotateHeld) {
            // Set whether or not the turn fits and shared by both keys, so a refused turn is not
            // retried until Z and X are both up.
            game.Flag_RotateHeld = true;
            Rotate_Forward(game);
        }
    } else if (game.InputBits & Pad_X) {
        if (!game.Flag_RotateHeld) {
            game.Flag_RotateHeld = true;
            Rotate_Back(game);
        }
    }
    if (game.Flag_RotateHeld && !(game.InputBits & (Pad_Z | Pad_X)))
        game.Flag_RotateHeld = false;
}

void Rotate_Forward(BlocksGame& game)
{
    TryRotation(game, (game.BlocksRotation + 1) % 4);
}

void Rotate_Back(BlocksGame& game)
{
    // Adding 3 steps back by one without a negative remainder: 0 gives 3, while -1 % 4 is -1.
    TryRotation(game, (game.BlocksRotation + 3) % 4);
}

void MoveBlocks(BlocksGame& game)
{
    if (game.Flag_GameOver || game.Flag_Pause)
        return;
    if (game.InputBits & Pad_Down) {
        game.Flag_DropStep = true;
        if (CanMoveDown(game)) {
            ++game.BlocksPosition_Y;
            // Gravity counts its interval anew from this step.
            game.Count_Drop = 0;
            game.Flag_DropStep = false;
        } else {
            game.Flag_Resting = true;
        }
    }
    // Left and Right share the counter and the fresh flag; Left wins when both are held.
    if (game.InputBits & Pad_Left) {
        SideMove(game, CanMoveLeft, -1);
    } else if (game.InputBits & Pad_Right) {
        SideMove(game, CanMoveRight, +1);
    } else {
        game.Counter_PushOneMove = 0;
        game.Flag_SideFresh = true;
    }
}
