#include "platform/desktop/picture_fit.h"

#include "platform/kit.h"
#include "platform/sdl/sdl_kit.h"

#include <algorithm>

namespace {

// Room kept for the title bar when the window opens.
constexpr int TitleBarAllowance = 64;

// How long to wait for the window manager's frame on a small screen: 20 x 10 ms.
constexpr int FrameTries = 20;
constexpr int FrameWaitMs = 10;

enum class Fit { Unset, Whole, Smooth };
Fit applied = Fit::Unset;

} // namespace

int PictureFit_StartScale(int usableWidth, int usableHeight)
{
    const int across = usableWidth / Kit_PictureWidth;
    const int down = (usableHeight - TitleBarAllowance) / Kit_PictureHeight;
    const int scale = across < down ? across : down;
    return scale < 1 ? 1 : scale;
}

bool PictureFit_BelowOne(int outputWidth, int outputHeight)
{
    return outputWidth < Kit_PictureWidth || outputHeight < Kit_PictureHeight;
}

PictureSize PictureFit_MinimumSize(int usableWidth, int usableHeight)
{
    // A screen that reports nothing usable keeps the picture's size rather than a zero one.
    if (usableWidth <= 0 || usableHeight <= 0) {
        return PictureSize{Kit_PictureWidth, Kit_PictureHeight};
    }
    return PictureSize{std::min(Kit_PictureWidth, usableWidth), std::min(Kit_PictureHeight, usableHeight)};
}

PictureSize PictureFit_OpeningSize(int usableWidth, int usableHeight)
{
    if (usableWidth > 0 && usableHeight > 0 && PictureFit_BelowOne(usableWidth, usableHeight)) {
        return PictureFit_MinimumSize(usableWidth, usableHeight);
    }
    const int scale = PictureFit_StartScale(usableWidth, usableHeight);
    return PictureSize{Kit_PictureWidth * scale, Kit_PictureHeight * scale};
}

void PictureFit_FitSmallScreen(SDL_Window* window, const SDL_Rect& usable)
{
    if (usable.w <= 0 || usable.h <= 0 || !PictureFit_BelowOne(usable.w, usable.h)) {
        return;
    }
    // The frame a window manager draws is known only once the manager has taken the window
    // in, a moment after it is shown: wait for it a little (events stay queued). Where the
    // system cannot tell (Wayland), or nobody draws a frame, the window has none.
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    for (int tries = 0; tries < FrameTries; ++tries) {
        if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
            top = left = bottom = right = 0;
            break;
        }
        if (top != 0 || left != 0 || bottom != 0 || right != 0) {
            break;
        }
        SDL_PumpEvents();
        SDL_Delay(FrameWaitMs);
    }
    const PictureSize size = PictureFit_MinimumSize(usable.w - left - right, usable.h - top - bottom);
    SDL_SetWindowMinimumSize(window, size.width, size.height);
    SDL_SetWindowSize(window, size.width, size.height);
    SDL_SetWindowPosition(window, usable.x + left, usable.y + top);
    SDL_MaximizeWindow(window);
}

void PictureFit_Apply(SDL_Renderer* renderer)
{
    int width = 0;
    int height = 0;
    if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &width, &height) != 0) {
        return;
    }
    // A minimised window may report no size at all: keep what it had.
    if (width <= 0 || height <= 0) {
        return;
    }
    const Fit wanted = PictureFit_BelowOne(width, height) ? Fit::Smooth : Fit::Whole;
    if (wanted == applied) {
        return;
    }
    // SDL's whole-multiple scale never goes below 1x: it would crop the picture.
    SDL_RenderSetIntegerScale(renderer, wanted == Fit::Whole ? SDL_TRUE : SDL_FALSE);
    SdlKit_SetTextureScale(wanted == Fit::Whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    applied = wanted;
}

bool PictureFit_Start(SDL_Renderer* renderer)
{
    // The game draws in its own 640 x 480; SDL scales every draw by the largest whole
    // multiple that fits the renderer's output (real pixels, so high-DPI comes out sharp)
    // and centres it on black. Scaling the draws costs far less than drawing into a
    // 640 x 480 canvas and copying that to the window every frame.
    applied = Fit::Unset;
    return SDL_RenderSetLogicalSize(renderer, Kit_PictureWidth, Kit_PictureHeight) == 0
        && SDL_RenderSetIntegerScale(renderer, SDL_TRUE) == 0;
}
