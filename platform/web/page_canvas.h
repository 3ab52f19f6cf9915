// The canvas's backing store, at the whole multiple of the picture the page asks for.
//
// Between whole multiples the page shows the picture crisp the way the desktop does: drawn
// sharp at the multiple at or just above the size it is shown at, and brought down to that
// size with smooth filtering, here by the browser's own scaling of the canvas to its CSS
// size (fit.js). The program draws its picture at its own size as always; SDL scales every
// draw by the whole multiple with sharp pixels. Each program the page hosts (the game's web
// kit, the bare page of bench/) follows the page this way.
#pragma once

#include <SDL.h>

// The multiple the page asks for (Module._kelmo_canvas_multiple(m), fit.js): taken at the
// program's next frame, since a new backing store starts out blank. Returns the multiple the
// backing store takes: the one asked for, kept within 1 and PageCanvas_MaxMultiple.
extern "C" int kelmo_canvas_multiple(int multiple);

// The largest backing store: six times the picture (3840 x 2880) stays within what browsers
// give a canvas and a WebGL drawing buffer; beyond it the browser scales up smoothly.
constexpr int PageCanvas_MaxMultiple = 6;

// Sizes the window (the canvas's backing store) at the multiple asked for and has the
// renderer draw the picture at it, whatever was applied before: once the renderer exists.
void PageCanvas_Start(SDL_Window* window, SDL_Renderer* renderer);
// The same, only when the page asked for another multiple since: before a frame is drawn.
// Between changes it does nothing and allocates nothing (a change may allocate).
void PageCanvas_Follow(SDL_Window* window, SDL_Renderer* renderer);
// True once after the backing store was made anew (it starts out blank): a picture that
// stands still (a paused replay) must be drawn again.
bool PageCanvas_Remade();
