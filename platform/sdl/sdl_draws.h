// The SDL kits' draws: recorded as the game makes them (Kit_DrawImage, Kit_DrawText,
// Kit_Clear) and sent to the renderer only at the frame's end, when the picture differs
// from the one on the screen or the screen needs it again (draw_list.h). A frame that is
// not drawn issues nothing at all to SDL, so no render command waits in SDL's batch for a
// present that does not come.
#pragma once

#include "platform/sdl/draw_list.h"

// Forgets every list; the next frame end draws and presents. `always`: every frame end
// draws and presents, as a kit that does not compare frames would.
void SdlDraws_Start(bool always);
DrawList& SdlDraws_Recording();
// The window needs its picture again (exposed, resized, fullscreen, textures remade).
void SdlDraws_Stale();
// A pass ended without a frame end: its picture is replaced by the next pass's, if that
// one draws (draw_list.h: DrawFrames_PassEnded).
void SdlDraws_PassEnded();
// Ends a frame: true after drawing the picture to SdlKit_Renderer, which the kit then
// presents; false when nothing is to be drawn or presented. `force`: draws and presents
// even an unchanged picture.
bool SdlDraws_End(bool force);
// Draws what was recorded since the last frame end to the renderer now, leaving the frame
// open: for reading the back buffer back (the kit's tests).
void SdlDraws_DrawRecorded();
