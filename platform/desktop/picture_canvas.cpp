#include "platform/desktop/picture_canvas.h"

#include "platform/kit.h"

namespace {

SDL_Texture* canvas = nullptr;
int canvasMultiple = 0;
bool planned = false;
bool remade = false;
FitPlan applied;

bool SamePlan(const FitPlan& a, const FitPlan& b)
{
    return a.way == b.way && a.multiple == b.multiple && a.shown.x == b.shown.x && a.shown.y == b.shown.y
        && a.shown.w == b.shown.w && a.shown.h == b.shown.h;
}

void DropCanvas()
{
    if (canvas != nullptr) {
        SDL_DestroyTexture(canvas);
    }
    canvas = nullptr;
    canvasMultiple = 0;
}

bool RendererHasFormat(SDL_Renderer* renderer, Uint32 format)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) {
        return false;
    }
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        if (info.texture_formats[i] == format) {
            return true;
        }
    }
    return false;
}

// The canvas in the window's own 32-bit format where it has one: SDL's software renderer
// then copies it without converting, and a copy without blending allocates nothing. Only a
// format the renderer lists itself: for any other SDL hides a texture of a listed format
// behind the canvas (Direct3D 9 lists ARGB8888 alone, and a Windows window is RGB888).
SDL_Texture* MakeCanvas(SDL_Renderer* renderer, int multiple)
{
    const int w = Kit_PictureWidth * multiple;
    const int h = Kit_PictureHeight * multiple;
    SDL_Texture* texture = nullptr;
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    const Uint32 format = window != nullptr ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
    if (format != SDL_PIXELFORMAT_UNKNOWN && SDL_BITSPERPIXEL(format) >= 24 && SDL_BYTESPERPIXEL(format) == 4
        && RendererHasFormat(renderer, format)) {
        texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
    }
    if (texture == nullptr) {
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    }
    if (texture != nullptr) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    return texture;
}

// Every draw in the picture's own coordinates lands at the canvas's multiple.
void DrawOnCanvas(SDL_Renderer* renderer)
{
    SDL_SetRenderTarget(renderer, canvas);
    SDL_RenderSetScale(renderer, static_cast<float>(canvasMultiple), static_cast<float>(canvasMultiple));
}

} // namespace

bool PictureCanvas_OutputSize(SDL_Renderer* renderer, int* width, int* height)
{
    // With a render target set, SDL gives the target's size. The canvas is the only target
    // the draws ever go to, and SDL 2.26 reports the texture behind a canvas where there is
    // one: any target is the canvas.
    const bool onCanvas = canvas != nullptr && SDL_GetRenderTarget(renderer) != nullptr;
    if (onCanvas) {
        SDL_SetRenderTarget(renderer, nullptr);
    }
    const bool told = SDL_GetRendererOutputSize(renderer, width, height) == 0;
    if (onCanvas) {
        DrawOnCanvas(renderer);
    }
    return told;
}

bool PictureCanvas_Apply(SDL_Renderer* renderer, const FitPlan& plan)
{
    if (planned && SamePlan(plan, applied) && (plan.way != FitWay::Sharp || canvas != nullptr)) {
        return true;
    }
    SDL_SetRenderTarget(renderer, nullptr);
    if (plan.way != FitWay::Sharp) {
        DropCanvas();
        // SDL scales and centres every draw; its whole-multiple scale never goes below 1x,
        // where it would crop the picture.
        if (SDL_RenderSetLogicalSize(renderer, Kit_PictureWidth, Kit_PictureHeight) != 0
            || SDL_RenderSetIntegerScale(renderer, plan.way == FitWay::Whole ? SDL_TRUE : SDL_FALSE) != 0) {
            planned = false;
            return false;
        }
    } else {
        if (canvasMultiple != plan.multiple) {
            DropCanvas();
            canvas = MakeCanvas(renderer, plan.multiple);
            if (canvas == nullptr) {
                planned = false;
                return false;
            }
            canvasMultiple = plan.multiple;
            remade = true;
        }
        // The window itself is drawn in real pixels: the canvas's copy and the black around it.
        SDL_RenderSetIntegerScale(renderer, SDL_FALSE);
        SDL_RenderSetLogicalSize(renderer, 0, 0);
        DrawOnCanvas(renderer);
    }
    applied = plan;
    planned = true;
    return true;
}

void PictureCanvas_BeforePresent(SDL_Renderer* renderer)
{
    if (canvas == nullptr) {
        return;
    }
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, canvas, nullptr, &applied.shown);
}

void PictureCanvas_AfterPresent(SDL_Renderer* renderer)
{
    if (canvas != nullptr) {
        DrawOnCanvas(renderer);
    }
}

void PictureCanvas_Lost()
{
    // The texture is gone with the device; SDL still holds its record, which goes here.
    DropCanvas();
    planned = false;
}

bool PictureCanvas_Remade()
{
    const bool was = remade;
    remade = false;
    return was;
}

void PictureCanvas_Release()
{
    DropCanvas();
    planned = false;
}
