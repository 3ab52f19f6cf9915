// A bare SDL2 program that loads the five shipped images and presents once: the reference
// for the game's first-frame delay (first_frame.sh). It prints the clock of its first
// present (CLOCK_MONOTONIC_RAW, ns, as SDL's performance counter reads it on Linux), then
// runs until Esc or the window's close.
#include "platform/kit.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

int main(int, char**)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    SDL_Texture* textures[Kit_ImageFileCount] = {};
    for (int i = 0; i < Kit_ImageFileCount; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Bitmap/%s", Kit_ImageFiles[i]);
        if (SDL_Surface* surface = IMG_Load(name)) {
            textures[i] = SDL_CreateTextureFromSurface(renderer, surface);
            SDL_FreeSurface(surface);
        }
    }
    bool first = true;
    for (bool running = true; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            running = !(event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE));
        }
        SDL_RenderClear(renderer);
        if (textures[KitImage_FieldFrame] != nullptr) {
            const SDL_Rect at{224, 80, 192, 336};
            SDL_RenderCopy(renderer, textures[KitImage_FieldFrame], nullptr, &at);
        }
        SDL_RenderPresent(renderer);
        if (first) {
            std::printf("%llu\n", static_cast<unsigned long long>(SDL_GetPerformanceCounter()));
            std::fflush(stdout);
            first = false;
        }
    }
    for (SDL_Texture* texture : textures) {
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
