#include "platform/sdl/sdl_text.h"

#include "platform/kit.h"
#include "platform/files/regular_file.h"
#include "platform/sdl/sdl_draws.h"
#include "platform/sdl/sdl_kit.h"

#include <SDL_ttf.h>
#include <cstdio>
#include <vector>

#ifndef KELMO_DATA_DIR
#define KELMO_DATA_DIR "/usr/share/games/kelmo"
#endif

namespace {

constexpr char FontFile[] = "fonts/unifont-ascii.otf";
constexpr int FontSize = 16;
// The game's font is a few kilobytes; the whole of GNU Unifont, which may stand in for it,
// is about 5 MB.
constexpr std::size_t MaxFontBytes = 16 * 1024 * 1024;
constexpr char FirstGlyph = ' ';
constexpr char LastGlyph = '~';
constexpr int AtlasColumns = 16;
constexpr int AtlasRows = 6; // 95 printable characters

// The atlas in a few copies, each tinted once with one text colour. Re-tinting a single
// texture for every colour change makes SDL's software renderer rebuild its blit mapping,
// which allocates; the game uses two or three colours, so each keeps its own copy.
constexpr int TintCount = 4;

struct Tint {
    SDL_Texture* texture;
    int color;
};

Tint tints[TintCount];
int nextTint = 0;
// The atlas's pixels, kept for a renderer that loses its textures.
SDL_Surface* atlasPixels = nullptr;

SDL_Texture* MakeAtlasTexture(SDL_Renderer* renderer, int color)
{
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, atlasPixels);
    if (texture != nullptr) {
        // Every atlas pixel is either fully opaque or fully clear, so blending gives the
        // exact text colour with no fringe.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SdlKit_TextureScale());
        SDL_SetTextureColorMod(texture, Kit_ColorRed(color), Kit_ColorGreen(color), Kit_ColorBlue(color));
    }
    return texture;
}

SDL_Texture* TintFor(int color)
{
    for (const Tint& tint : tints) {
        if (tint.texture != nullptr && tint.color == color) {
            return tint.texture;
        }
    }
    Tint& tint = tints[nextTint];
    nextTint = (nextTint + 1) % TintCount;
    if (tint.texture != nullptr) {
        tint.color = color;
        SDL_SetTextureColorMod(tint.texture, Kit_ColorRed(color), Kit_ColorGreen(color), Kit_ColorBlue(color));
    }
    return tint.texture;
}

// Copies one glyph into its cell of the atlas: every lit pixel opaque white, the rest
// transparent. The solid render is one bit deep, so nothing in between exists.
bool PutGlyph(TTF_Font* font, char c, SDL_Surface* target)
{
    static const SDL_Color White{255, 255, 255, 255};
    SDL_Surface* glyph = TTF_RenderGlyph_Solid(font, static_cast<Uint16>(c), White);
    if (glyph == nullptr) {
        return false;
    }
    const int index = c - FirstGlyph;
    const int left = index % AtlasColumns * SdlText_CellWidth;
    const int top = index / AtlasColumns * SdlText_CellHeight;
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

bool BuildFromFont(SDL_Renderer* renderer, TTF_Font* font)
{
    SDL_Surface* cells = SDL_CreateRGBSurfaceWithFormat(0, AtlasColumns * SdlText_CellWidth,
                                                        AtlasRows * SdlText_CellHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (cells == nullptr) {
        return false;
    }
    SDL_FillRect(cells, nullptr, 0x00FFFFFF);
    bool ok = true;
    for (char c = FirstGlyph; c <= LastGlyph && ok; ++c) {
        ok = PutGlyph(font, c, cells);
    }
    atlasPixels = cells;
    for (Tint& tint : tints) {
        if (ok) {
            tint.color = Kit_Color(255, 255, 255);
            tint.texture = MakeAtlasTexture(renderer, tint.color);
            ok = tint.texture != nullptr;
        }
    }
    return ok;
}

} // namespace

bool SdlText_Build(SDL_Renderer* renderer, const char* fontPath)
{
    SdlText_Release();
    if (TTF_Init() != 0) {
        return false;
    }
    bool ok = false;
    // Read whole from a regular file, so a FIFO or a device in its place cannot hold up
    // the start; the font only reads from memory while it is open.
    std::vector<unsigned char> contents;
    SDL_RWops* source = nullptr;
    if (RegularFile_Read(fontPath, MaxFontBytes, contents)) {
        source = SDL_RWFromConstMem(contents.data(), static_cast<int>(contents.size()));
    }
    if (TTF_Font* font = source != nullptr ? TTF_OpenFontRW(source, 1, FontSize) : nullptr) {
        ok = BuildFromFont(renderer, font);
        TTF_CloseFont(font);
    }
    // The atlas is all the game needs from now on.
    TTF_Quit();
    if (!ok) {
        SdlText_Release();
    }
    return ok;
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

void SdlText_Recreate(SDL_Renderer* renderer)
{
    if (atlasPixels == nullptr) {
        return;
    }
    for (Tint& tint : tints) {
        if (tint.texture != nullptr) {
            SDL_DestroyTexture(tint.texture);
            tint.texture = MakeAtlasTexture(renderer, tint.color);
        }
    }
}

void SdlText_SetScale(SDL_ScaleMode mode)
{
    for (Tint& tint : tints) {
        if (tint.texture != nullptr) {
            SDL_SetTextureScaleMode(tint.texture, mode);
        }
    }
}

void SdlText_Release()
{
    for (Tint& tint : tints) {
        if (tint.texture != nullptr) {
            SDL_DestroyTexture(tint.texture);
        }
        tint = Tint{nullptr, 0};
    }
    nextTint = 0;
    if (atlasPixels != nullptr) {
        SDL_FreeSurface(atlasPixels);
        atlasPixels = nullptr;
    }
}

void SdlText_Draw(int x, int y, int color, const char* text, int length)
{
    SDL_Texture* atlas = TintFor(color);
    if (atlas == nullptr || SdlKit_Renderer == nullptr) {
        return;
    }
    int left = x;
    for (const char* p = text; p != text + length; ++p) {
        if (*p == '\n') {
            left = x;
            y += SdlText_LineAdvance;
            continue;
        }
        // A byte outside printable ASCII takes its cell and shows nothing.
        if (*p > FirstGlyph && *p <= LastGlyph) {
            const int index = *p - FirstGlyph;
            const SDL_Rect source{index % AtlasColumns * SdlText_CellWidth, index / AtlasColumns * SdlText_CellHeight,
                                  SdlText_CellWidth, SdlText_CellHeight};
            const SDL_Rect target{left, y, SdlText_CellWidth, SdlText_CellHeight};
            SDL_RenderCopy(SdlKit_Renderer, atlas, &source, &target);
        }
        left += SdlText_CellWidth;
    }
}

void Kit_DrawText(int x, int y, int color, const char* text)
{
    if (!SdlKit_Drawing || SdlKit_Renderer == nullptr) {
        return;
    }
    DrawList_Text(SdlDraws_Recording(), x, y, color, text);
}
