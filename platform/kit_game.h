// The seam's other half: the game functions a kit calls. platform/kit.h is what the game
// calls of a kit; this is what a kit's program entry calls of the game (main/frame_loop.cpp
// has them).
//
// The loop is made of passes so that a platform which cannot loop itself (a browser calls
// back once per display frame) runs the same passes as the desktop's for(;;).
#pragma once

// Starts the kit and the game. -1 when the kit cannot start (the kit is then released).
int Kelmo_Start();
// One pass of the frame loop: pump, present, clear, Esc, frame body. False once the loop
// must end (window closed, Esc held, a failing kit call).
bool Kelmo_Pass();
// Releases the kit.
void Kelmo_End();

// What of the picture the player needs in view after the last frame: the scene (0 title,
// 1 game, 2 result) and a rectangle of the picture, in its own 640 x 480 coordinates. A kit
// with little room (a phone's page) may show just that part, larger; the whole picture
// stays drawn.
struct KelmoView {
    int scene;
    int x;
    int y;
    int width;
    int height;
};
KelmoView Kelmo_View();

// The whole program on a platform that loops itself. Returns the exit code: -1 when the
// kit cannot start, otherwise 0.
int Kelmo_Main();
