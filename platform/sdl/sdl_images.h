// Image handles of the SDL kit: decoded once, kept as textures until the kit ends.
#pragma once

#include <SDL.h>

// Decodes a BMP or PNG file after checking its header; nullptr for anything unusable,
// including anything that is not a regular file. The caller frees the surface.
SDL_Surface* SdlImages_Decode(const char* path);
// Makes every texture again from its kept pixels, after the renderer lost them.
void SdlImages_Recreate(SDL_Renderer* renderer);
// How every image texture is sampled when drawn scaled (sdl_kit.h: SdlKit_SetTextureScale).
void SdlImages_SetScale(SDL_ScaleMode mode);
// Destroys every texture; all handles become invalid.
void SdlImages_Release();
