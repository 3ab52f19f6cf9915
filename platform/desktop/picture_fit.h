// How the desktop window fits the game's 640 x 480 picture when the window, or the screen,
// is smaller than the picture. At 1x and above the picture is shown at whole multiples with
// sharp pixels; below, the whole picture is scaled down to fit, centred, and smoothed, so
// that one-pixel strokes of the text do not drop out between rows.
#pragma once

#include <SDL.h>

struct PictureSize {
    int width;
    int height;
};

// The whole multiple of the picture the window opens at on a display whose usable area
// (less task bars) is that large, with room left for the title bar; never below 1.
int PictureFit_StartScale(int usableWidth, int usableHeight);
// True when an output of that many real pixels cannot hold the picture at 1x.
bool PictureFit_BelowOne(int outputWidth, int outputHeight);
// The window's smallest size on a screen whose usable area is that large: the picture's
// size, or the usable area where the screen is smaller.
PictureSize PictureFit_MinimumSize(int usableWidth, int usableHeight);
// The size a new window opens at: the largest whole multiple that fits (with room for a
// title bar), or the minimum size on a screen smaller than the picture.
PictureSize PictureFit_OpeningSize(int usableWidth, int usableHeight);

// On a screen smaller than the picture: makes the window's smallest size, and its size now,
// what the usable area leaves once the window manager's frame is known, and puts the
// window inside that area. Nothing on larger screens.
void PictureFit_FitSmallScreen(SDL_Window* window, const SDL_Rect& usable);

// Sets the renderer's scaling for its output size as it is now: whole multiples with sharp
// pixels, or below 1x a smooth fit (the kit's textures sampled linearly).
void PictureFit_Apply(SDL_Renderer* renderer);
// Sets a new renderer to draw the picture at whole multiples; the next apply sets the
// scaling for the output's size whatever it was. False when the renderer cannot scale.
bool PictureFit_Start(SDL_Renderer* renderer);
