// The text atlas: the font's printable ASCII glyphs in white, rendered once at start-up.
#pragma once

#include <SDL.h>

// Builds the atlas from a font file. False when the font cannot be opened or rendered.
bool SdlText_Build(SDL_Renderer* renderer, const char* fontPath);
// Looks for the shipped font beside the program, then in the installed data folder,
// and builds the atlas from the first one that opens.
bool SdlText_Start(SDL_Renderer* renderer);
// Makes the atlas's textures again from its kept pixels, after the renderer lost them.
void SdlText_Recreate(SDL_Renderer* renderer);
// How the atlas is sampled when drawn scaled (sdl_kit.h: SdlKit_SetTextureScale).
void SdlText_SetScale(SDL_ScaleMode mode);
void SdlText_Release();
// Draws `length` bytes of text to the renderer now, as a frame's list is replayed
// (Kit_DrawText only records the draw).
void SdlText_Draw(int x, int y, int color, const char* text, int length);

// Cell size and line advance of the game's text.
constexpr int SdlText_CellWidth = 8;
constexpr int SdlText_CellHeight = 16;
constexpr int SdlText_LineAdvance = 17;
