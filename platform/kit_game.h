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

// The whole program on a platform that loops itself. Returns the exit code: -1 when the
// kit cannot start, otherwise 0.
int Kelmo_Main();
