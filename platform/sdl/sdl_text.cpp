#include "platform/sdl/sdl_text.h"

#include "platform/kit.h"
#include "platform/files/regular_file.h"
#include "platform/sdl/image_decode.h"
#include "platform/sdl/sdl_draws.h"
#include "platform/sdl/sdl_kit.h"

#include <vector>

namespace {

constexpr char FirstGlyph = SdlText_FirstGlyph;
constexpr char LastGlyph = SdlText_LastGlyph;
constexpr int AtlasColumns = SdlText_AtlasColumns;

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

// Takes the atlas's pixels and makes its textures.
bool Adopt(SDL_Renderer* renderer, SDL_Surface* cells)
{
    atlasPixels = cells;
    for (Tint& tint : tints) {
        tint.color = Kit_Color(255, 255, 255);
        tint.texture = MakeAtlasTexture(renderer, tint.color);
        if (tint.texture == nullptr) {
            return false;
        }
    }
    return true;
}

} // namespace

SDL_Surface* SdlText_NewAtlasSurface()
{
    SDL_Surface* cells = SDL_CreateRGBSurfaceWithFormat(0, SdlText_AtlasWidth, SdlText_AtlasHeight, 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (cells != nullptr) {
        SDL_FillRect(cells, nullptr, 0x00FFFFFF);
    }
    return cells;
}

bool SdlText_Adopt(SDL_Renderer* renderer, SDL_Surface* cells)
{
    SdlText_Release();
    if (cells == nullptr) {
        return false;
    }
    if (!Adopt(renderer, cells)) {
        SdlText_Release();
        return false;
    }
    return true;
}

bool SdlText_Load(SDL_Renderer* renderer, const char* atlasPath)
{
    SdlText_Release();
    // Read whole from a regular file and decoded as every picture is, so a FIFO, a device
    // or a hostile file in its place is refused like a bad picture.
    std::vector<unsigned char> contents;
    if (!RegularFile_Read(atlasPath, ImageDecode_MaxFileBytes, contents)) {
        return false;
    }
    SDL_Surface* decoded = ImageDecode_FromMemory(contents.data(), contents.size());
    if (decoded == nullptr) {
        return false;
    }
    SDL_Surface* cells = nullptr;
    if (decoded->w == SdlText_AtlasWidth && decoded->h == SdlText_AtlasHeight) {
        // Unlike the pictures, which become opaque, the atlas keeps its alpha: the text is
        // cut out by it.
        SDL_SetSurfaceBlendMode(decoded, SDL_BLENDMODE_NONE);
        cells = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    }
    SDL_FreeSurface(decoded);
    return SdlText_Adopt(renderer, cells);
}

const SDL_Surface* SdlText_Atlas()
{
    return atlasPixels;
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
