#include "platform/desktop/picture_fit.h"

#include "platform/sdl/sdl_images.h"
#include "platform/sdl/sdl_text.h"
#include "platform/desktop/desktop_kit.h"

#include <algorithm>

namespace {

constexpr int PictureWidth = 640;
constexpr int PictureHeight = 480;

// How long to wait for the window manager's frame on a small screen: 20 x 10 ms.
constexpr int FrameTries = 20;
constexpr int FrameWaitMs = 10;

enum class Fit { Unset, Whole, Smooth };
Fit applied = Fit::Unset;

} // namespace

bool PictureFit_BelowOne(int outputWidth, int outputHeight)
{
    return outputWidth < PictureWidth || outputHeight < PictureHeight;
}

PictureSize PictureFit_MinimumSize(int usableWidth, int usableHeight)
{
    // A screen that reports nothing usable keeps the picture's size rather than a zero one.
    if (usableWidth <= 0 || usableHeight <= 0) {
        return PictureSize{PictureWidth, PictureHeight};
    }
    return PictureSize{std::min(PictureWidth, usableWidth), std::min(PictureHeight, usableHeight)};
}

PictureSize PictureFit_OpeningSize(int usableWidth, int usableHeight)
{
    if (usableWidth > 0 && usableHeight > 0 && PictureFit_BelowOne(usableWidth, usableHeight)) {
        return PictureFit_MinimumSize(usableWidth, usableHeight);
    }
    const int scale = DesktopKit_StartScale(usableWidth, usableHeight);
    return PictureSize{PictureWidth * scale, PictureHeight * scale};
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
    // A texture takes its filtering from the hint when it is made.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, wanted == Fit::Whole ? "nearest" : "linear");
    SdlImages_Recreate(renderer);
    SdlText_Recreate(renderer);
    applied = wanted;
}

void PictureFit_Reset()
{
    applied = Fit::Unset;
}
