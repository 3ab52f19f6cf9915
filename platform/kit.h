// The kit: every service the game takes from the machine it runs on.
//
// The game code (main/, model/, rules/, display/) calls only these functions and never
// includes a system header. The shipped program links the desktop kit (platform/desktop/,
// over the SDL2 parts in platform/sdl/); tests and kelmo-replay link a scripted kit
// (platform/scripted/) that feeds pad states and records draws. In a browser the same SDL2
// parts run with a frame loop of their own (platform/web/): there the pump never waits (a page
// that has lost the keyboard simply runs no passes), and the present inside a pass has
// nothing left to show, because each browser frame presents what its last pass drew.
#pragma once

#include <cstdint>

// The game's picture: every draw is placed in these coordinates, and every kit shows the
// whole of it, scaled to the room it has.
constexpr int Kit_PictureWidth = 640;
constexpr int Kit_PictureHeight = 480;

// Pad state bits: the keyboard merged with the first game controller.
enum : int {
    Pad_Down = 0x1,
    Pad_Left = 0x2,
    Pad_Right = 0x4,
    Pad_Up = 0x8,
    Pad_Z = 0x10,      // controller A
    Pad_X = 0x20,      // controller B
    Pad_C = 0x40,      // controller X
    Pad_A = 0x80,      // controller Y
    Pad_S = 0x100,     // controller Back
    Pad_D = 0x200,     // controller Start
    Pad_Q = 0x400,     // controller left shoulder
    Pad_W = 0x800,     // controller right shoulder
    Pad_Esc = 0x1000,
    Pad_Space = 0x2000,
};

// Starts the kit: what shows the game's picture (a window, a canvas, or nothing at all for
// a scripted kit) and reads its input. A kit that allows one copy at a time checks that here.
// -1 on any failure; what each kit does is in platform/README.md.
int Kit_Start();
// Releases what Kit_Start took. Safe to call after a failed start.
void Kit_End();

// Handles every pending event. 0 while the game may go on, -1 once the window was closed.
// While the player is away (the window has no focus or is minimised) the game stands still:
// the pump does not return, or (in a browser, which cannot wait) no frame runs.
int Kit_Pump();
// Shows what the previous frame drew and returns when the next frame is due (60 a second);
// input that came meanwhile counts for the frame drawn next. 0, or -1 once closed.
int Kit_Present();
// Fills the back buffer with black. 0 on success.
int Kit_Clear();

// 1 while Esc is held (a tap since the last pump counts as held), or once the controller's
// Back and Start have been held together for 60 frames: the quit of a player with a pad alone.
int Kit_EscHeld();
// The merged pad state; a key or button tapped since the last pump counts as held.
int Kit_PadState();

// A colour value from red, green and blue (0 to 255 each), packed as 0xRRGGBB.
inline int Kit_Color(int r, int g, int b) { return (r & 255) << 16 | (g & 255) << 8 | (b & 255); }
inline int Kit_ColorRed(int color) { return color >> 16 & 255; }
inline int Kit_ColorGreen(int color) { return color >> 8 & 255; }
inline int Kit_ColorBlue(int color) { return color & 255; }

// The game's images, by their files' names in Bitmap/. A replay keeps a bit for each one
// that failed to load in the recorded run, in this order: the order is part of the replay
// file's format.
enum KitImageFile { KitImage_Result, KitImage_Tiles, KitImage_FieldFrame, KitImage_GameOver, KitImage_BlockOver };
constexpr int Kit_ImageFileCount = 5;
constexpr const char* Kit_ImageFiles[Kit_ImageFileCount] = {"Result.bmp", "tetblock.bmp", "FieldFrame.png",
                                                            "gameover.png", "tetblockover.bmp"};

// Loads a BMP or PNG (format taken from the content). The name is written with
// backslashes, as the game's texts show it. Returns a handle, or -1.
int Kit_LoadImage(const char* name);
// Loads a strip cut into count tiles (across x down), each w x h, filling handles left to
// right. Returns 0, or -1 with every handle set to -1.
int Kit_LoadTiles(const char* name, int count, int across, int down, int w, int h, int* handles);
// Draws an image 1:1 and opaque with its top-left corner at (x, y). -1 draws nothing.
void Kit_DrawImage(int x, int y, int handle);

// Draws text in the 8 x 16 fixed-pitch font; each '\n' starts a line 17 pixels lower.
void Kit_DrawText(int x, int y, int color, const char* text);
// printf-style text, cut at 2047 bytes, then drawn as Kit_DrawText does.
void Kit_DrawFormat(int x, int y, int color, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

// The game's sounds, by what they tell the player.
enum : int {
    Sound_Start = 0,   // the game begins (Z on the title)
    Sound_Move,        // the block moved a column
    Sound_Turn,        // the block turned
    Sound_TurnRefused, // a turn was asked for and did not fit
    Sound_Lock,        // the block landed and locked
    Sound_Rows1,       // one row emptied
    Sound_Rows2,
    Sound_Rows3,
    Sound_Rows4,       // four rows at once
    Sound_GameOver,
    Sound_Result,      // the result screen
    Sound_Count
};

// Starts a sound; it begins within a frame and plays over whatever else still sounds. It
// never waits: a kit without sound, or with sound muted or standing still, drops the call.
void Kit_PlaySound(int sound);

// Uniform random integer from 0 to max inclusive: (r * (max + 1)) >> 32 on a 32-bit
// MT19937 draw r.
int Kit_Random(int max);
// Reseeds the random source. The SDL kit seeds it from a millisecond clock at start-up.
void Kit_SeedRandom(std::uint32_t seed);

// Longest formatted text, in bytes, before the terminating zero.
constexpr int Kit_FormatLimit = 2047;
