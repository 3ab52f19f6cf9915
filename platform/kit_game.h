// The seam's other half: the game functions a kit calls. platform/kit.h is what the game
// calls of a kit; this is what a kit's program entry calls of the game (main/frame_loop.cpp
// has them).
//
// The loop is made of passes so that a platform which cannot loop itself (a browser calls
// back once per display frame) runs the same passes as the desktop's for(;;).
#pragma once

#include <cstdint>

// Starts the kit and the game. -1 when the kit cannot start (the kit is then released).
int Kelmo_Start();
// One pass of the frame loop: pump, present, clear, Esc, frame body. False once the loop
// must end (window closed, Esc held, a failing kit call).
bool Kelmo_Pass();
// Releases the kit.
void Kelmo_End();

// What of the picture the player needs in view after the last frame: the scene (0 title,
// 1 game, 2 result), whether the game is over (its banner shown, waiting for the result), and
// a rectangle of the picture, in its own 640 x 480 coordinates. A kit with little room (a
// phone's page) may show just that part, larger, and tell the player what the scene waits
// for; the whole picture stays drawn.
struct KelmoView {
    int scene;
    int x;
    int y;
    int width;
    int height;
    bool over;
};
KelmoView Kelmo_View();

// What a kit needs of the game to record and replay it. A replay is the kit's affair: the
// seed of its random source and the pad state of each frame decide the whole game.
//
// The version of the rules this build plays; a replay plays the same game only under the
// rules it was made with.
int Kelmo_RulesVersion();
// The body of one frame alone, without the pump, present, clear and Esc test of a pass:
// for a kit that runs frames it does not show (a headless check, a skip to the end).
void Kelmo_Frame();
// The score a replay keeps: the final score once the result screen shows, else the score
// of the game under way.
int Kelmo_Score();
// A hash of the game's state as of the last frame, the same on every platform.
std::uint64_t Kelmo_StateHash();
// Back to the state right after Kelmo_Start, with the images kept as they were loaded (and
// their failures with them). The kit reseeds its random source itself.
void Kelmo_Restart();
