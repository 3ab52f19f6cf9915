// libFuzzer target: the kit's image loading path on a file's bytes, the header checks and
// the decode, then the conversion every loaded image goes through. Built once over each
// PNG backend the game ships (libpng on Linux, stb_image on Windows and the web); BMP goes
// to SDL's own loader in both.
//
// Beyond crashes and sanitizer reports, a finding is any input that makes the decode hold
// more than 32 MB at once (what one image file may add to the game's peak memory) or that
// comes back larger than the caps.
#include "platform/sdl/image_decode.h"

#include <SDL.h>
#include <sanitizer/allocator_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t MaxHeldBytes = 32u * 1024 * 1024;

bool watching = false;
std::size_t held = 0;
std::size_t peak = 0;

void OnMalloc(const volatile void*, std::size_t size)
{
    if (watching) {
        held += size;
        peak = held > peak ? held : peak;
    }
}

void OnFree(const volatile void* pointer)
{
    if (watching && pointer != nullptr) {
        const std::size_t size = __sanitizer_get_allocated_size(const_cast<const void*>(pointer));
        held = size < held ? held - size : 0;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    held = 0;
    peak = 0;
    watching = true;
    SDL_Surface* surface = ImageDecode_FromMemory(data, size);
    if (surface != nullptr) {
        if (surface->w > ImageDecode_MaxWidth || surface->h > ImageDecode_MaxHeight
            || long(surface->w) * surface->h > ImageDecode_MaxPixels) {
            std::fprintf(stderr, "decoded %d x %d, beyond the caps\n", surface->w, surface->h);
            std::abort();
        }
        // As the kit does before making a texture.
        SDL_SetColorKey(surface, SDL_FALSE, 0);
        SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
        SDL_Surface* opaque = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0);
        SDL_FreeSurface(opaque);
        SDL_FreeSurface(surface);
    }
    watching = false;
    if (peak > MaxHeldBytes) {
        std::fprintf(stderr, "the decode held %zu bytes at once, more than %zu\n", peak, MaxHeldBytes);
        std::abort();
    }
    return 0;
}
