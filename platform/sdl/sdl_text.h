// The text atlas: the font's printable ASCII glyphs in white, rendered once at start-up on
// the desktop (sdl_text_font.cpp, SDL2_ttf) and shipped ready made to the page (a PNG that
// tools/make_atlas.py draws from the same font).
#pragma once

#include <SDL.h>

// Builds the atlas from a font file. False when the font cannot be opened or rendered.
// The desktop's only (sdl_text_font.cpp).
bool SdlText_Build(SDL_Renderer* renderer, const char* fontPath);
// Builds the atlas where the kit keeps its text: the desktop from the shipped font beside
// the program, then in the installed data folder; the page from its ready-made atlas.
bool SdlText_Start(SDL_Renderer* renderer);
// Loads a ready-made atlas (a PNG or BMP of the atlas's size, read and decoded as the
// pictures are), keeping its alpha. False for a missing, hostile or wrongly sized file.
bool SdlText_Load(SDL_Renderer* renderer, const char* atlasPath);
// Makes the atlas from these pixels (from SdlText_NewAtlasSurface), taking them; false,
// with no atlas, for nullptr or when its textures cannot be made.
bool SdlText_Adopt(SDL_Renderer* renderer, SDL_Surface* cells);
// An empty atlas's pixels: ARGB8888, every pixel clear white.
SDL_Surface* SdlText_NewAtlasSurface();
// The atlas's pixels, or nullptr without one.
const SDL_Surface* SdlText_Atlas();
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
// The atlas: the printable ASCII characters in a grid of cells, row by row.
constexpr char SdlText_FirstGlyph = ' ';
constexpr char SdlText_LastGlyph = '~';
constexpr int SdlText_AtlasColumns = 16;
constexpr int SdlText_AtlasRows = 6; // 95 printable characters
constexpr int SdlText_AtlasWidth = SdlText_AtlasColumns * SdlText_CellWidth;
constexpr int SdlText_AtlasHeight = SdlText_AtlasRows * SdlText_CellHeight;
