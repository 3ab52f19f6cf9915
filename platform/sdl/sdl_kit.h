// What both SDL kits (the desktop window and the browser canvas) share: starting SDL and
// the renderer, the window and its renderer, whether it was closed, the textures' scaling,
// clearing, seeding the random source, and letting go. Each kit keeps only what is truly its
// own: its hints, its window, its frame loop and its events.
#pragma once

#include <SDL.h>
#include <cstdint>

extern SDL_Window* SdlKit_Window;
extern SDL_Renderer* SdlKit_Renderer;
extern bool SdlKit_Closed;

// Reports a start-up failure on stderr as "kelmo: WHAT: SDL's error". Always false, so a
// start-up step can end with `return SdlKit_Fail(...)`.
bool SdlKit_Fail(const char* what);

// Starts SDL's video, and its controllers where it can (without them the keyboard still
// works). The kit sets its hints before. False when there is no video, reported unless
// `report` is false (a kit that tries again says it once, at its last try).
bool SdlKit_StartSdl(bool report = true);

// Makes SdlKit_Renderer for SdlKit_Window: accelerated, waiting for the retrace when
// `vsync` is asked, else SDL's software renderer; then the text atlas and the grown draw
// queue. *vsyncAsked tells whether the renderer in use was asked for vsync (the software
// fallback never is). False, reported, when nothing can draw or there is no font.
bool SdlKit_StartRenderer(bool vsync, bool* vsyncAsked);

// Makes every texture again from its kept pixels, after the renderer lost them (a Direct3D
// device reset, a lost WebGL context).
void SdlKit_RemakeTextures();

// How every texture of the kit is sampled when drawn scaled: nearest (sharp pixels) or
// linear (smooth). Textures made later take it too.
void SdlKit_SetTextureScale(SDL_ScaleMode mode);
SDL_ScaleMode SdlKit_TextureScale();

// Releases the text atlas, the images, the controller, the renderer and the window, then
// quits SDL if SdlKit_StartSdl started it. Safe after a failed or no start.
void SdlKit_End();

// Seeds the kit's random source from the date in milliseconds, so every start deals
// differently (the time since start-up would be about the same at every start). The seed
// stays in SdlKit_ClockSeed: a replay of the run keeps it.
void SdlKit_SeedRandomFromClock();
extern std::uint32_t SdlKit_ClockSeed;

// Whether the game's draws reach the renderer (on by default). Off, Kit_DrawImage and
// Kit_DrawText draw nothing: frames that are run but never shown (a replay skipped ahead)
// cost no drawing.
void SdlKit_SetDrawing(bool on);
extern bool SdlKit_Drawing;

// SDL keeps its queue of draw commands and its vertex buffer once they have grown. Growing
// them at start-up, past the busiest frame the game can draw (a full well and every text),
// keeps the frame loop from allocating as the stack grows.
void SdlKit_GrowDrawQueue();
