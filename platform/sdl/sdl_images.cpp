#include "platform/sdl/sdl_images.h"

#include "platform/sdl/image_decode.h"
#include "platform/kit.h"
#include "platform/files/regular_file.h"
#include "platform/sdl/sdl_draws.h"
#include "platform/sdl/sdl_kit.h"

#include <vector>

namespace {

constexpr int MaxTextures = 32;
constexpr int MaxImages = 128;

struct Image {
    int texture;
    SDL_Rect source;
};

SDL_Texture* textures[MaxTextures];
// The pixels of each texture, kept for the run: a renderer that loses its textures gets
// them again from here.
SDL_Surface* pixels[MaxTextures];
int textureCount = 0;
Image images[MaxImages];
int imageCount = 0;

// Names of images, without folders, whose loads failed or are to fail.
constexpr int MaxNames = 8;
constexpr int NameSize = 64;
struct Names {
    char names[MaxNames][NameSize];
    int count = 0;
};
Names failed;
Names refused;
bool headless = false;

// The file name at the end of one of the game's names, after its folders.
const char* FileName(const char* name)
{
    const char* start = name;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/') {
            start = p + 1;
        }
    }
    return start;
}

bool Holds(const Names& list, const char* fileName)
{
    for (int i = 0; i < list.count; ++i) {
        if (SDL_strcmp(list.names[i], fileName) == 0) {
            return true;
        }
    }
    return false;
}

void Add(Names& list, const char* fileName)
{
    if (!Holds(list, fileName) && list.count < MaxNames) {
        SDL_strlcpy(list.names[list.count++], fileName, NameSize);
    }
}

// A load that failed: noted by name, for a replay of the run.
int Failed(const char* name)
{
    Add(failed, FileName(name));
    return -1;
}

// The game writes its file names with backslashes.
void ToSystemPath(const char* name, char* path, size_t size)
{
    size_t i = 0;
    for (; name[i] != '\0' && i + 1 < size; ++i) {
#if defined(_WIN32)
        path[i] = name[i];
#else
        path[i] = name[i] == '\\' ? '/' : name[i];
#endif
    }
    path[i] = '\0';
}

SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* opaque)
{
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, opaque);
    if (texture != nullptr) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture, SdlKit_TextureScale());
    }
    return texture;
}

// Turns a decoded surface into an opaque texture: colour key and alpha are dropped, so
// every pixel is copied as it is.
int AddTexture(SDL_Surface* surface)
{
    if (SdlKit_Renderer == nullptr || textureCount == MaxTextures) {
        return -1;
    }
    SDL_SetColorKey(surface, SDL_FALSE, 0);
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    SDL_Surface* opaque = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0);
    if (opaque == nullptr) {
        return -1;
    }
    SDL_Texture* texture = MakeTexture(SdlKit_Renderer, opaque);
    if (texture == nullptr) {
        SDL_FreeSurface(opaque);
        return -1;
    }
    textures[textureCount] = texture;
    pixels[textureCount] = opaque;
    return textureCount++;
}

int AddImage(int texture, int x, int y, int w, int h)
{
    if (imageCount == MaxImages) {
        return -1;
    }
    images[imageCount] = Image{texture, SDL_Rect{x, y, w, h}};
    return imageCount++;
}

} // namespace

SDL_Surface* SdlImages_Decode(const char* path)
{
    std::vector<unsigned char> contents;
    if (!RegularFile_Read(path, ImageDecode_MaxFileBytes, contents)) {
        return nullptr;
    }
    return ImageDecode_FromMemory(contents.data(), contents.size());
}

void SdlImages_Recreate(SDL_Renderer* renderer)
{
    for (int i = 0; i < textureCount; ++i) {
        if (textures[i] != nullptr) {
            SDL_DestroyTexture(textures[i]);
        }
        // A texture that cannot be made again draws nothing rather than something stale.
        textures[i] = MakeTexture(renderer, pixels[i]);
    }
}

void SdlImages_SetScale(SDL_ScaleMode mode)
{
    for (int i = 0; i < textureCount; ++i) {
        if (textures[i] != nullptr) {
            SDL_SetTextureScaleMode(textures[i], mode);
        }
    }
}

void SdlImages_Release()
{
    for (int i = 0; i < textureCount; ++i) {
        if (textures[i] != nullptr) {
            SDL_DestroyTexture(textures[i]);
        }
        SDL_FreeSurface(pixels[i]);
        textures[i] = nullptr;
        pixels[i] = nullptr;
    }
    textureCount = 0;
    imageCount = 0;
    failed.count = 0;
    refused.count = 0;
    headless = false;
}

void SdlImages_Refuse(const char* fileName)
{
    Add(refused, fileName);
}

bool SdlImages_Failed(const char* fileName)
{
    return Holds(failed, fileName);
}

void SdlImages_Headless(bool on)
{
    headless = on;
}

int Kit_LoadImage(const char* name)
{
    if (Holds(refused, FileName(name))) {
        return Failed(name);
    }
    // No handle draws anything without a renderer; any handle that is not -1 will do.
    if (headless) {
        return MaxImages;
    }
    char path[1024];
    ToSystemPath(name, path, sizeof path);
    SDL_Surface* surface = SdlImages_Decode(path);
    if (surface == nullptr) {
        return Failed(name);
    }
    const int w = surface->w;
    const int h = surface->h;
    const int texture = AddTexture(surface);
    SDL_FreeSurface(surface);
    const int image = texture < 0 ? -1 : AddImage(texture, 0, 0, w, h);
    return image < 0 ? Failed(name) : image;
}

int Kit_LoadTiles(const char* name, int count, int across, int down, int w, int h, int* handles)
{
    for (int i = 0; i < count; ++i) {
        handles[i] = -1;
    }
    if (count < 1 || across < 1 || down < 1 || w < 1 || h < 1 || count > across * down
        || imageCount + count > MaxImages || Holds(refused, FileName(name))) {
        return Failed(name);
    }
    if (headless) {
        for (int i = 0; i < count; ++i) {
            handles[i] = MaxImages;
        }
        return 0;
    }
    char path[1024];
    ToSystemPath(name, path, sizeof path);
    SDL_Surface* surface = SdlImages_Decode(path);
    if (surface == nullptr) {
        return Failed(name);
    }
    const bool fits = surface->w >= across * w && surface->h >= down * h;
    const int texture = fits ? AddTexture(surface) : -1;
    SDL_FreeSurface(surface);
    if (texture < 0) {
        return Failed(name);
    }
    // One texture for the whole strip: the tiles are rectangles of it, so the many tile
    // draws of a frame all come from one texture and batch together.
    for (int i = 0; i < count; ++i) {
        handles[i] = AddImage(texture, i % across * w, i / across * h, w, h);
    }
    return 0;
}

void SdlImages_Draw(int x, int y, int handle)
{
    if (handle < 0 || handle >= imageCount || SdlKit_Renderer == nullptr) {
        return;
    }
    const Image& image = images[handle];
    if (textures[image.texture] == nullptr) {
        return;
    }
    const SDL_Rect target{x, y, image.source.w, image.source.h};
    SDL_RenderCopy(SdlKit_Renderer, textures[image.texture], &image.source, &target);
}

void Kit_DrawImage(int x, int y, int handle)
{
    if (handle < 0 || handle >= imageCount || SdlKit_Renderer == nullptr || !SdlKit_Drawing) {
        return;
    }
    DrawList_Image(SdlDraws_Recording(), x, y, handle);
}
