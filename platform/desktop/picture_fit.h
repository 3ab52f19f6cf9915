// How the desktop window shows the game's 640 x 480 picture: the window's opening and
// smallest size, and, for any size of the window's drawable area, how the picture is scaled
// into it. Decisions only: picture_canvas.h carries a plan out on a renderer.
//
// The picture always fills the largest 4:3 rectangle that fits, centred on black:
// - at a whole multiple (2x in 1280 x 960), SDL scales every draw by that multiple with
//   sharp pixels ("whole");
// - between whole multiples (1366 x 768), the picture is drawn sharp at the whole multiple
//   just above and brought down to the room with linear filtering ("sharp"): every game
//   pixel comes out the same size, and an edge blurs over one real pixel at most;
// - below 1x (a handheld's 480 x 320), every draw is scaled down with smooth filtering, so
//   that thin strokes of the text do not drop out between rows ("smooth").
// KELMO_SCALE=whole keeps to whole multiples above 1x, centred on black bars.
#pragma once

#include <SDL.h>

struct PictureSize {
    int width;
    int height;
};

// KELMO_SCALE: fill the room (the default), or whole multiples only.
enum class ScaleRule { Fill, Whole };

// The rule a KELMO_SCALE value names ("fill" or "whole"; unset means fill). False for any
// other value: the caller says so and fills.
bool PictureFit_ParseRule(const char* value, ScaleRule* rule);

enum class FitWay { Whole, Sharp, Smooth };

struct FitPlan {
    FitWay way;
    int multiple;  // Whole, Sharp: the whole multiple the picture is drawn at
    SDL_Rect shown; // where the picture lands in the drawable area, in real pixels
};

// The plan for a drawable area of that many real pixels. A renderer whose textures can be
// no larger than maxTexture (0: no limit) draws Sharp at a lower multiple, never below 1.
FitPlan PictureFit_Plan(int outputWidth, int outputHeight, ScaleRule rule, int maxTextureWidth, int maxTextureHeight);

// The same picture in the same place, drawn on the canvas whatever the plan: a plan that
// keeps its picture on the canvas can show it again without drawing it (a paused replay).
// Whole becomes Sharp at its own multiple (the canvas copied 1:1), Smooth becomes Sharp
// at 1x brought down to its rectangle.
FitPlan PictureFit_OnCanvas(const FitPlan& plan);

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
