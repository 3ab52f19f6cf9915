// A frame's draws as the game made them, kept so that a frame whose picture is the one
// already on the screen is neither drawn nor presented, and so that the picture on the
// screen can be drawn again (a window exposed, resized, a canvas made anew) without running
// the game. Plain C++ with no SDL: the SDL kits replay a list (sdl_draws.h), tests feed
// lists directly.
#pragma once

#include <cstdint>

enum class DrawKind : std::uint8_t { Clear, Image, Text };

struct DrawEntry {
    DrawKind kind;
    int x;
    int y;
    int value;      // an image's handle, a text's colour
    int textStart;  // a text's bytes in the list's own text
    int textLength;
};

// Past the busiest frame the game draws (a full well, the preview, every text).
constexpr int DrawList_MaxEntries = 2048;
constexpr int DrawList_TextBytes = 16384;

struct DrawList {
    int count;
    int textUsed;
    // A draw did not fit: the list no longer says what the frame drew, so it equals no
    // other and is always drawn (as far as it goes).
    bool overflowed;
    DrawEntry entries[DrawList_MaxEntries];
    // Texts are copied: formatted text all comes from one buffer, so the same pointer may
    // hold other bytes in the next frame.
    char text[DrawList_TextBytes];
};

void DrawList_Empty(DrawList& list);
void DrawList_Clear(DrawList& list);
void DrawList_Image(DrawList& list, int x, int y, int handle);
void DrawList_Text(DrawList& list, int x, int y, int color, const char* text);
// Compared draw by draw and byte for byte, not by a digest that two pictures could share.
bool DrawList_Same(const DrawList& a, const DrawList& b);
inline const char* DrawList_TextOf(const DrawList& list, const DrawEntry& entry) { return list.text + entry.textStart; }

// The list being recorded and the one on the screen, and whether the screen needs its
// picture again.
struct DrawFrames {
    DrawList lists[2];
    int recording;
    bool shownAny;   // something has been presented
    bool stale;      // what the screen shows is gone or out of place
    bool always;     // every frame is presented, as if every one changed
    bool passEnded;  // the next draw starts the list anew
};

void DrawFrames_Start(DrawFrames& frames, bool always);
DrawList& DrawFrames_Recording(DrawFrames& frames);
const DrawList& DrawFrames_Shown(const DrawFrames& frames);
// The window lost or moved its picture: the next frame end presents even an unchanged one.
void DrawFrames_Stale(DrawFrames& frames);
// A pass ended without a frame end (a browser frame running several passes): the next
// draw starts the list anew, as the earlier pass's picture is never seen. A pass that
// draws nothing leaves the earlier pass's picture to be shown.
void DrawFrames_PassEnded(DrawFrames& frames);
// Ends a frame: the list to draw and present, which is then the one on the screen; or
// nullptr when the screen already shows this frame's picture. A frame that drew nothing at
// all (a paused replay) shows what is on the screen; only the very first frame end
// presents nothing drawn, as the empty screen. `force` presents whatever happens (a pacer
// timing the presents).
const DrawList* DrawFrames_End(DrawFrames& frames, bool force);
