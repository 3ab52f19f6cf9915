#include "platform/sdl_images.h"

#include "platform/kit.h"
#include "platform/sdl_window.h"

#include <SDL_image.h>
#include <cstdint>
#include <cstring>

namespace {

// Larger images are refused before decoding: the game's largest is the 640 x 480 screen,
// and a header can declare any size at all.
constexpr int MaxSide = 8192;
constexpr Sint64 MaxFileBytes = 64 * 1024 * 1024;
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

enum class Format { Unknown, Bmp, Png };

std::uint32_t BigEndian32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint32_t LittleEndian32(const unsigned char* p)
{
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

int LittleEndian16(const unsigned char* p)
{
    return p[1] << 8 | p[0];
}

// Reads the format and the declared size from the first bytes of the file.
Format ReadHeader(const unsigned char* head, size_t length, long long& width, long long& height)
{
    static const unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (length >= 24 && std::memcmp(head, PngSignature, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        width = BigEndian32(head + 16);
        height = BigEndian32(head + 20);
        return Format::Png;
    }
    if (length >= 26 && head[0] == 'B' && head[1] == 'M') {
        const std::uint32_t infoSize = LittleEndian32(head + 14);
        if (infoSize == 12) {
            width = LittleEndian16(head + 18);
            height = LittleEndian16(head + 20);
            return Format::Bmp;
        }
        if (infoSize >= 40) {
            width = static_cast<std::int32_t>(LittleEndian32(head + 18));
            // Negative heights mark rows stored top-down.
            height = static_cast<std::int32_t>(LittleEndian32(head + 22));
            if (height < 0) {
                height = -height;
            }
            return Format::Bmp;
        }
    }
    return Format::Unknown;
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
    }
    return texture;
}

// Turns a decoded surface into an opaque texture: colour key and alpha are dropped, so
// every pixel is copied as it is.
int AddTexture(SDL_Surface* surface)
{
    if (Sdl_Renderer == nullptr || textureCount == MaxTextures) {
        return -1;
    }
    SDL_SetColorKey(surface, SDL_FALSE, 0);
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    SDL_Surface* opaque = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0);
    if (opaque == nullptr) {
        return -1;
    }
    SDL_Texture* texture = MakeTexture(Sdl_Renderer, opaque);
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

SDL_Surface* Images_Decode(const char* path)
{
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    unsigned char head[32];
    const Sint64 size = SDL_RWsize(file);
    const size_t length = SDL_RWread(file, head, 1, sizeof head);
    long long width = 0;
    long long height = 0;
    const Format format = ReadHeader(head, length, width, height);
    if (size <= 0 || size > MaxFileBytes || format == Format::Unknown || width < 1 || height < 1 || width > MaxSide
        || height > MaxSide || SDL_RWseek(file, 0, RW_SEEK_SET) != 0) {
        SDL_RWclose(file);
        return nullptr;
    }
    SDL_Surface* surface = IMG_LoadTyped_RW(file, 1, format == Format::Png ? "PNG" : "BMP");
    if (surface != nullptr && (surface->w != width || surface->h != height)) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

void Images_Recreate(SDL_Renderer* renderer)
{
    for (int i = 0; i < textureCount; ++i) {
        if (textures[i] != nullptr) {
            SDL_DestroyTexture(textures[i]);
        }
        // A texture that cannot be made again draws nothing rather than something stale.
        textures[i] = MakeTexture(renderer, pixels[i]);
    }
}

void Images_Release()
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
}

int Kit_LoadImage(const char* name)
{
    char path[1024];
    ToSystemPath(name, path, sizeof path);
    SDL_Surface* surface = Images_Decode(path);
    if (surface == nullptr) {
        return -1;
    }
    const int w = surface->w;
    const int h = surface->h;
    const int texture = AddTexture(surface);
    SDL_FreeSurface(surface);
    return texture < 0 ? -1 : AddImage(texture, 0, 0, w, h);
}

int Kit_LoadTiles(const char* name, int count, int across, int down, int w, int h, int* handles)
{
    for (int i = 0; i < count; ++i) {
        handles[i] = -1;
    }
    if (count < 1 || across < 1 || down < 1 || w < 1 || h < 1 || count > across * down
        || imageCount + count > MaxImages) {
        return -1;
    }
    char path[1024];
    ToSystemPath(name, path, sizeof path);
    SDL_Surface* surface = Images_Decode(path);
    if (surface == nullptr) {
        return -1;
    }
    const bool fits = surface->w >= across * w && surface->h >= down * h;
    const int texture = fits ? AddTexture(surface) : -1;
    SDL_FreeSurface(surface);
    if (texture < 0) {
        return -1;
    }
    // One texture for the whole strip: the tiles are rectangles of it, so the many tile
    // draws of a frame all come from one texture and batch together.
    for (int i = 0; i < count; ++i) {
        handles[i] = AddImage(texture, i % across * w, i / across * h, w, h);
    }
    return 0;
}

void Kit_DrawImage(int x, int y, int handle)
{
    if (handle < 0 || handle >= imageCount || Sdl_Renderer == nullptr) {
        return;
    }
    const Image& image = images[handle];
    if (textures[image.texture] == nullptr) {
        return;
    }
    const SDL_Rect target{x, y, image.source.w, image.source.h};
    SDL_RenderCopy(Sdl_Renderer, textures[image.texture], &image.source, &target);
}
