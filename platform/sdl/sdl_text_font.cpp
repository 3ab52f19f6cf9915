#include "platform/sdl/sdl_text.h"

#include "platform/files/regular_file.h"

#include <SDL_ttf.h>
#include <cstdio>
#include <vector>

#ifndef KELMO_DATA_DIR
#define KELMO_DATA_DIR "/usr/share/games/kelmo"
#endif

// The desktop's text: the atlas rendered from the shipped font with SDL2_ttf at start-up.
// The page ships the same atlas ready made (tools/make_atlas.py) and has no font renderer.
namespace {

constexpr char FontFile[] = "fonts/unifont-ascii.otf";
constexpr int FontSize = 16;
// The game's font is a few kilobytes; the whole of GNU Unifont, which may stand in for it,
// is about 5 MB.
constexpr std::size_t MaxFontBytes = 16 * 1024 * 1024;

// Copies one glyph into its cell of the atlas: every lit pixel opaque white, the rest
// transparent. The solid render is one bit deep, so nothing in between exists.
bool PutGlyph(TTF_Font* font, char c, SDL_Surface* target)
{
    static const SDL_Color White{255, 255, 255, 255};
    SDL_Surface* glyph = TTF_RenderGlyph_Solid(font, static_cast<Uint16>(c), White);
    if (glyph == nullptr) {
        return false;
    }
    const int index = c - SdlText_FirstGlyph;
    const int left = index % SdlText_AtlasColumns * SdlText_CellWidth;
    const int top = index / SdlText_AtlasColumns * SdlText_CellHeight;
    SDL_LockSurface(glyph);
    const int w = glyph->w < SdlText_CellWidth ? glyph->w : SdlText_CellWidth;
    const int h = glyph->h < SdlText_CellHeight ? glyph->h : SdlText_CellHeight;
    for (int y = 0; y < h; ++y) {
        const Uint8* source = static_cast<const Uint8*>(glyph->pixels) + y * glyph->pitch;
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + (top + y) * target->pitch);
        for (int x = 0; x < w; ++x) {
            if (source[x] != 0) {
                row[left + x] = 0xFFFFFFFF;
            }
        }
    }
    SDL_UnlockSurface(glyph);
    SDL_FreeSurface(glyph);
    return true;
}

// The atlas's pixels from the font, or nullptr.
SDL_Surface* RenderAtlas(TTF_Font* font)
{
    SDL_Surface* cells = SdlText_NewAtlasSurface();
    for (char c = SdlText_FirstGlyph; c <= SdlText_LastGlyph && cells != nullptr; ++c) {
        if (!PutGlyph(font, c, cells)) {
            SDL_FreeSurface(cells);
            cells = nullptr;
        }
    }
    return cells;
}

} // namespace

bool SdlText_Build(SDL_Renderer* renderer, const char* fontPath)
{
    SdlText_Release();
    if (TTF_Init() != 0) {
        return false;
    }
    SDL_Surface* cells = nullptr;
    // Read whole from a regular file, so a FIFO or a device in its place cannot hold up
    // the start; the font only reads from memory while it is open.
    std::vector<unsigned char> contents;
    SDL_RWops* source = nullptr;
    if (RegularFile_Read(fontPath, MaxFontBytes, contents)) {
        source = SDL_RWFromConstMem(contents.data(), static_cast<int>(contents.size()));
    }
    if (TTF_Font* font = source != nullptr ? TTF_OpenFontRW(source, 1, FontSize) : nullptr) {
        cells = RenderAtlas(font);
        TTF_CloseFont(font);
    }
    // The atlas is all the game needs from now on.
    TTF_Quit();
    return SdlText_Adopt(renderer, cells);
}

bool SdlText_Start(SDL_Renderer* renderer)
{
    char path[4096];
    // Beside the program first, so an unpacked or freshly built game finds its own font
    // from whatever folder it is started in.
    if (char* base = SDL_GetBasePath()) {
        std::snprintf(path, sizeof path, "%s%s", base, FontFile);
        SDL_free(base);
        if (SdlText_Build(renderer, path)) {
            return true;
        }
    }
    std::snprintf(path, sizeof path, "%s/%s", KELMO_DATA_DIR, FontFile);
    if (SdlText_Build(renderer, path)) {
        return true;
    }
    SDL_SetError("no usable %s beside the program or in %s", FontFile, KELMO_DATA_DIR);
    return false;
}

