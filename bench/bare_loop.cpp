// The floor the game is measured against: a bare SDL2 loop with the game's pacing and a
// picture like the game's, and nothing else.
//
//   kelmo_bare_loop [--tiles N] [--glyphs N] [--size WxH] [--vsync] [--plain]
//
// KELMO_BARE_TILES and KELMO_BARE_GLYPHS in the environment stand for --tiles and --glyphs,
// KELMO_BARE_PLAIN=1 for --plain.
//
// Each pass polls the events, draws, presents and waits for the next 60 Hz deadline with the
// desktop kit's own timer pacing (platform/desktop/pacing.h and frame_wait.h), so the floor
// and the game wait the same way. Vsync is off (as the game turns it off under
// Xvfb) unless --vsync is given.
//
// The picture is drawn in 640 x 480 coordinates and shown as the game shows it
// (platform/desktop/picture_canvas.h: whole multiples, or drawn at the multiple above and
// brought down to fill the window; KELMO_SCALE=whole as in the game), or with --plain as a
// plain SDL2 game shows it: SDL's logical size scales every draw, no canvas. What it draws: a 192 x 336 frame image at (224, 80), N 16 x 16 tile copies from one tile
// strip (40 by default) inside the well, and N 8 x 16 glyph copies from a blended atlas (11
// by default, "NEXT" and "SCORE 0" in the game). Every key press (not a repeat) toggles a
// 64 x 64 square inside the well, so a latency probe watching the well sees it at once.
// F11 and Alt+Enter toggle desktop fullscreen; Esc or closing the window ends the loop.
#include "display/layout.h"
#include "platform/desktop/pacing.h"
#include "platform/desktop/picture_canvas.h"
#include "platform/desktop/picture_fit.h"
#include "platform/desktop/frame_wait.h"
#include "platform/kit.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Options {
    int tiles = 40;
    int glyphs = 11;
    int width = Kit_PictureWidth;
    int height = Kit_PictureHeight;
    bool vsync = false;
    bool plain = false;
};

bool ParseCount(const char* text, int limit, int* out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > limit) {
        return false;
    }
    *out = static_cast<int>(value);
    return true;
}

bool ParseOptions(int argc, char** argv, Options* options)
{
    // Scripts that start programs with only an environment of their own use these.
    const char* tiles = std::getenv("KELMO_BARE_TILES");
    const char* glyphs = std::getenv("KELMO_BARE_GLYPHS");
    if ((tiles != nullptr && !ParseCount(tiles, Well_Columns * Well_Rows, &options->tiles))
        || (glyphs != nullptr && !ParseCount(glyphs, 1000, &options->glyphs))) {
        return false;
    }
    const char* plain = std::getenv("KELMO_BARE_PLAIN");
    options->plain = plain != nullptr && std::strcmp(plain, "1") == 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(arg, "--vsync") == 0) {
            options->vsync = true;
        } else if (std::strcmp(arg, "--plain") == 0) {
            options->plain = true;
        } else if (std::strcmp(arg, "--tiles") == 0 && value != nullptr) {
            if (!ParseCount(value, Well_Columns * Well_Rows, &options->tiles)) {
                return false;
            }
            ++i;
        } else if (std::strcmp(arg, "--glyphs") == 0 && value != nullptr) {
            if (!ParseCount(value, 1000, &options->glyphs)) {
                return false;
            }
            ++i;
        } else if (std::strcmp(arg, "--size") == 0 && value != nullptr) {
            if (std::sscanf(value, "%dx%d", &options->width, &options->height) != 2 || options->width < Kit_PictureWidth
                || options->height < Kit_PictureHeight || options->width > 16384 || options->height > 16384) {
                return false;
            }
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// A texture of the given size filled with a pattern, so llvmpipe samples real texels.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, int w, int h, bool blended)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return nullptr;
    }
    for (int y = 0; y < h; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w; ++x) {
            const Uint32 shade = static_cast<Uint32>((x * 37 + y * 91) & 255);
            const bool lit = ((x ^ y) & 3) != 0;
            row[x] = blended ? (lit ? 0xFFFFFFFFu : 0x00FFFFFFu) : (0xFF000000u | shade << 16 | (255 - shade) << 8 | 96);
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (texture != nullptr && blended) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    return texture;
}

// The game's way of filling the window, for its size now; or SDL's logical size alone.
void Fit(SDL_Renderer* renderer, ScaleRule rule, bool plain)
{
    if (plain) {
        SDL_RenderSetLogicalSize(renderer, Kit_PictureWidth, Kit_PictureHeight);
        return;
    }
    int width = 0;
    int height = 0;
    if (!PictureCanvas_OutputSize(renderer, &width, &height) || width <= 0 || height <= 0) {
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    PictureCanvas_Apply(renderer, PictureFit_Plan(width, height, rule, info.max_texture_width, info.max_texture_height));
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: kelmo_bare_loop [--tiles N] [--glyphs N] [--size WxH] [--vsync] [--plain]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "kelmo_bare_loop: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Kelmo bare loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.width, options.height,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (renderer == nullptr) {
        std::fprintf(stderr, "kelmo_bare_loop: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_SetWindowMinimumSize(window, Kit_PictureWidth, Kit_PictureHeight);
    SDL_RenderSetVSync(renderer, options.vsync ? 1 : 0);
    ScaleRule rule = ScaleRule::Fill;
    PictureFit_ParseRule(std::getenv("KELMO_SCALE"), &rule);
    Fit(renderer, rule, options.plain);
    SDL_StopTextInput();

    SDL_Texture* frame = MakeTexture(renderer, 192, 336, false);
    SDL_Texture* tiles = MakeTexture(renderer, 112, 16, false);
    SDL_Texture* atlas = MakeTexture(renderer, 128, 96, true);
    if (frame == nullptr || tiles == nullptr || atlas == nullptr) {
        std::fprintf(stderr, "kelmo_bare_loop: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }

    // The game's timer pacing, as it paces under Xvfb: no vsync to trust.
    Pacing pacing;
    Pacing_Start(pacing, SDL_GetPerformanceFrequency(), false, 0, false);
    FrameWait_Start(pacing.frequency);
    bool running = true;
    bool square = false;
    bool fullscreen = false;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                running = false;
            } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                Fit(renderer, rule, options.plain);
            } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
                const SDL_Keycode key = event.key.keysym.sym;
                if (key == SDLK_ESCAPE) {
                    running = false;
                } else if (key == SDLK_F11 || (key == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0)) {
                    fullscreen = !fullscreen;
                    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                    SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
                } else {
                    square = !square;
                }
            }
        }

        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        const SDL_Rect frameAt{224, 80, 192, 336};
        SDL_RenderCopy(renderer, frame, nullptr, &frameAt);
        for (int i = 0; i < options.tiles; ++i) {
            // Bottom rows first, as a stack fills the well.
            const int column = i % Well_Columns;
            const int row = Well_Rows - 1 - i / Well_Columns;
            const SDL_Rect from{(i % 7) * Cell_Pixels, 0, Cell_Pixels, Cell_Pixels};
            const SDL_Rect to{Layout_Well.x + column * Cell_Pixels, Layout_Well.y + row * Cell_Pixels, Cell_Pixels, Cell_Pixels};
            SDL_RenderCopy(renderer, tiles, &from, &to);
        }
        for (int i = 0; i < options.glyphs; ++i) {
            const SDL_Rect from{(i % 16) * 8, (i / 16 % 6) * 16, 8, 16};
            const SDL_Rect to{448 + (i % 20) * 8, 128 + (i / 20) * 17, 8, 16};
            SDL_RenderCopy(renderer, atlas, &from, &to);
        }
        if (square) {
            const SDL_Rect lit{288, 160, 64, 64};
            SDL_SetRenderDrawColor(renderer, 255, 200, 0, 255);
            SDL_RenderFillRect(renderer, &lit);
        }
        PictureCanvas_BeforePresent(renderer);
        const Uint64 asked = SDL_GetPerformanceCounter();
        SDL_RenderPresent(renderer);
        const Uint64 wake = Pacing_AfterPresent(pacing, asked, SDL_GetPerformanceCounter());
        PictureCanvas_AfterPresent(renderer);
        FrameWait_Until(wake);
    }
    PictureCanvas_Release();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
