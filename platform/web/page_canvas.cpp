#include "platform/web/page_canvas.h"

#include "platform/kit.h"

#include <emscripten.h>

namespace {

int asked = 1;
int applied = 0;
bool remade = false;

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int kelmo_canvas_multiple(int multiple)
{
    asked = multiple < 1 ? 1 : multiple > PageCanvas_MaxMultiple ? PageCanvas_MaxMultiple : multiple;
    return asked;
}

void PageCanvas_Start(SDL_Window* window, SDL_Renderer* renderer)
{
    applied = asked;
    remade = true;
    // The window's size is the canvas's backing store (the page sets only its CSS size);
    // the renderer learns the new size at once from the window's size event.
    SDL_SetWindowSize(window, Kit_PictureWidth * applied, Kit_PictureHeight * applied);
    SDL_RenderSetLogicalSize(renderer, Kit_PictureWidth, Kit_PictureHeight);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
}

void PageCanvas_Follow(SDL_Window* window, SDL_Renderer* renderer)
{
    if (asked != applied) {
        PageCanvas_Start(window, renderer);
    }
}

bool PageCanvas_Remade()
{
    const bool was = remade;
    remade = false;
    return was;
}
