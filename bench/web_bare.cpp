// A bare SDL2 page: each browser frame it takes the events, clears, copies 60 tiles of
// tetblock.bmp from one texture and presents; with ?tiles=0 in its address, no tiles: an
// empty canvas cleared and presented each frame. Built with the web build over the same
// libraries as the game, it is the floor that bench/web.sh measures the game's CPU
// in Chromium against. The page picks the renderer and the canvas's backing store, as the
// game's does.
#include "platform/kit.h"
// The page sizes its canvas from the game's picture size, here as for the game.
#include "platform/web/page_size.h"
#include "platform/web/page_canvas.h"

#include <SDL.h>

#include <emscripten.h>

#include <cstdio>

// As the game's page does: Module.kelmoRenderer = 'software' asks for SDL's software renderer.
EM_JS(int, WantsSoftwareRenderer, (), {
    return Module['kelmoRenderer'] === 'software' ? 1 : 0;
});

// The tiles a frame: ?tiles=N (0 to 60), else 60.
EM_JS(int, TilesAsked, (), {
    var n = parseInt(new URLSearchParams(location.search).get('tiles'), 10);
    return n >= 0 && n <= 60 ? n : 60;
});

namespace {

int tileCount = 60;
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* tiles = nullptr;
unsigned frames = 0;

void Frame()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    PageCanvas_Follow(window, renderer);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (int i = 0; i < tileCount; ++i) {
        const SDL_Rect source{(i + static_cast<int>(frames / 30)) % 7 * 16, 0, 16, 16};
        const SDL_Rect target{200 + i % 10 * 16, 60 + i / 10 * 16, 16, 16};
        SDL_RenderCopy(renderer, tiles, &source, &target);
    }
    SDL_RenderPresent(renderer);
    ++frames;
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE unsigned kelmo_frames()
{
    return frames;
}

int main(int, char*[])
{
    tileCount = TilesAsked();
    if (WantsSoftwareRenderer()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare: %s\n", SDL_GetError());
        return 1;
    }
    window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, Kit_PictureWidth, Kit_PictureHeight, 0);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    SDL_Surface* strip = SDL_LoadBMP("Bitmap/tetblock.bmp");
    if (renderer == nullptr || strip == nullptr) {
        std::fprintf(stderr, "bare: %s\n", SDL_GetError());
        return 1;
    }
    PageCanvas_Start(window, renderer);
    tiles = SDL_CreateTextureFromSurface(renderer, strip);
    SDL_FreeSurface(strip);
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
