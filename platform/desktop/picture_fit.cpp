#include "platform/desktop/picture_fit.h"

#include "platform/kit.h"

#include <algorithm>
#include <cstring>

namespace {

// Room kept for the title bar when the window opens.
constexpr int TitleBarAllowance = 64;

// How long to wait for the window manager's frame on a small screen: 20 x 10 ms.
constexpr int FrameTries = 20;
constexpr int FrameWaitMs = 10;

// The largest 4:3 rectangle that fits, centred. Its size is rounded to the nearest pixel;
// the side that limits it is filled exactly.
SDL_Rect Largest(int width, int height)
{
    SDL_Rect shown{0, 0, width, height};
    if (static_cast<long long>(width) * Kit_PictureHeight <= static_cast<long long>(height) * Kit_PictureWidth) {
        shown.h = static_cast<int>((static_cast<long long>(width) * Kit_PictureHeight * 2 + Kit_PictureWidth) /
                                   (2LL * Kit_PictureWidth));
    } else {
        shown.w = static_cast<int>((static_cast<long long>(height) * Kit_PictureWidth * 2 + Kit_PictureHeight) /
                                   (2LL * Kit_PictureHeight));
    }
    shown.x = (width - shown.w) / 2;
    shown.y = (height - shown.h) / 2;
    return shown;
}

SDL_Rect Centred(int width, int height, int multiple)
{
    const int w = Kit_PictureWidth * multiple;
    const int h = Kit_PictureHeight * multiple;
    return SDL_Rect{(width - w) / 2, (height - h) / 2, w, h};
}

} // namespace

bool PictureFit_ParseRule(const char* value, ScaleRule* rule)
{
    *rule = ScaleRule::Fill;
    if (value == nullptr || std::strcmp(value, "fill") == 0) {
        return true;
    }
    if (std::strcmp(value, "whole") == 0) {
        *rule = ScaleRule::Whole;
        return true;
    }
    return false;
}

FitPlan PictureFit_Plan(int outputWidth, int outputHeight, ScaleRule rule, int maxTextureWidth, int maxTextureHeight)
{
    if (outputWidth <= 0 || outputHeight <= 0) {
        return FitPlan{FitWay::Whole, 1, Centred(Kit_PictureWidth, Kit_PictureHeight, 1)};
    }
    if (PictureFit_BelowOne(outputWidth, outputHeight)) {
        return FitPlan{FitWay::Smooth, 1, Largest(outputWidth, outputHeight)};
    }
    const int across = outputWidth / Kit_PictureWidth;
    const int down = outputHeight / Kit_PictureHeight;
    const int whole = std::min(across, down);
    const SDL_Rect shown = Largest(outputWidth, outputHeight);
    if (rule == ScaleRule::Whole || shown.w == Kit_PictureWidth * whole) {
        return FitPlan{FitWay::Whole, whole, Centred(outputWidth, outputHeight, whole)};
    }
    int multiple = whole + 1;
    if (maxTextureWidth > 0) {
        multiple = std::min(multiple, maxTextureWidth / Kit_PictureWidth);
    }
    if (maxTextureHeight > 0) {
        multiple = std::min(multiple, maxTextureHeight / Kit_PictureHeight);
    }
    return FitPlan{FitWay::Sharp, std::max(multiple, 1), shown};
}

FitPlan PictureFit_OnCanvas(const FitPlan& plan)
{
    return FitPlan{FitWay::Sharp, plan.way == FitWay::Smooth ? 1 : plan.multiple, plan.shown};
}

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
