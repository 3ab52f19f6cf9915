// Carries out a fit plan (picture_fit.h) on a renderer, and, for the sharp way, keeps the
// canvas the picture is drawn on: a render target at a whole multiple of 640 x 480, sampled
// linearly when it is copied to the window once a frame. The desktop kit and the bare loop
// in bench/ show their pictures through it alike.
//
// A frame on the canvas: the draws go to the canvas; PictureCanvas_BeforePresent puts it in
// the window; after the present, PictureCanvas_AfterPresent turns the draws to it again.
// With the other ways these two do nothing and the draws go to the window.
#pragma once

#include "platform/desktop/picture_fit.h"

#include <SDL.h>

// The size of the window's drawable area in real pixels, also while the draws go to the
// canvas. False, with SDL's error, when the renderer cannot tell.
bool PictureCanvas_OutputSize(SDL_Renderer* renderer, int* width, int* height);
// Sets the renderer up for the plan: SDL's logical size with whole multiples or a smooth
// scale, or the canvas. False, with SDL's error, when the renderer cannot.
bool PictureCanvas_Apply(SDL_Renderer* renderer, const FitPlan& plan);
void PictureCanvas_BeforePresent(SDL_Renderer* renderer);
void PictureCanvas_AfterPresent(SDL_Renderer* renderer);
// The renderer lost its textures: the canvas is made again at the next apply.
void PictureCanvas_Lost();
// True once after a canvas was made (at the start, for a new size of the window, after a
// lost device): whatever picture it held is gone, and a picture shown again (a paused
// replay) must be drawn anew.
bool PictureCanvas_Remade();
// Lets go of the canvas; the next apply starts afresh.
void PictureCanvas_Release();
