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
// Destroys every texture; all handles become invalid. Refusals, failures and the headless
// way of loading are forgotten too.
void SdlImages_Release();
// Draws an image to the renderer now, as a frame's list is replayed (Kit_DrawImage only
// records the draw).
void SdlImages_Draw(int x, int y, int handle);

// What a replay needs of the images. Images are named by their file name alone, without
// folders ("tetblock.bmp"), as the game's own names end.
//
// Loads of this image fail without reading it, as they failed in the run being replayed.
void SdlImages_Refuse(const char* fileName);
// True when a load of this image failed (or was refused) since the last release.
bool SdlImages_Failed(const char* fileName);
// A game run without a window (a replay played headless): loads read no file and succeed
// unless refused, and their handles draw nothing.
void SdlImages_Headless(bool on);
