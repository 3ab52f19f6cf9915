/*
 * Records a frame's draws in one of two lists and compares it with the other, which holds the
 * picture on the screen. Draws go to the list from DrawFrames_Recording; DrawFrames_End then
 * either drops that list as unchanged or swaps the two and returns the one to present. Starting
 * with DrawFrames_Start is required, since the structs have no initial values.
 */
#include "platform/sdl/draw_list.h"

#include <cstring>

namespace {

DrawEntry* Next(DrawList& list)
{
    if (list.count == DrawList_MaxEntries) {
        list.overflowed = true;
        return nullptr;
    }
    return &list.entries[list.count++];
}

bool SameEntry(const DrawEntry& a, const DrawEntry& b)
{
    // Compared field by field, because the struct can have padding after the one-byte kind whose
    // bytes mean nothing.
    return a.kind == b.kind && a.x == b.x && a.y == b.y && a.value == b.value && a.textStart == b.textStart
        && a.textLength == b.textLength;
}

} // namespace

void DrawList_Empty(DrawList& list)
{
    // Resetting the counts is enough: entries and text beyond them are not read.
    list.count = 0;
    list.textUsed = 0;
    list.overflowed = false;
}

void DrawList_Clear(DrawList& list)
{
    if (DrawEntry* entry = Next(list)) {
        *entry = DrawEntry{DrawKind::Clear, 0, 0, 0, 0, 0};
    }
}

void DrawList_Image(DrawList& list, int x, int y, int handle)
{
    if (DrawEntry* entry = Next(list)) {
        *entry = DrawEntry{DrawKind::Image, x, y, handle, 0, 0};
    }
}

void DrawList_Text(DrawList& list, int x, int y, int color, const char* text)
{
    const std::size_t length = std::strlen(text);
    // Texts are stored without a terminating zero, so an exact fit is allowed: with 16380 bytes
    // used, 4 more fit and 5 overflow.
    if (length > static_cast<std::size_t>(DrawList_TextBytes - list.textUsed)) {
        list.overflowed = true;
        return;
    }
    DrawEntry* entry = Next(list);
    if (entry == nullptr) {
        return;
    }
    std::memcpy(list.text + list.textUsed, text, length);
    *entry = DrawEntry{DrawKind::Text, x, y, color, list.textUsed, static_cast<int>(length)};
    list.textUsed += static_cast<int>(length);
}

bool DrawList_Same(const DrawList& a, const DrawList& b)
{
    if (a.overflowed || b.overflowed || a.count != b.count || a.textUsed != b.textUsed) {
        return false;
    }
    for (int i = 0; i < a.count; ++i) {
        if (!SameEntry(a.entries[i], b.entries[i])) {
            return false;
        }
    }
    // The entries already agree on every start and length, so one comparison of the used bytes
    // covers all texts.
    return std::memcmp(a.text, b.text, static_cast<std::size_t>(a.textUsed)) == 0;
}

void DrawFrames_Start(DrawFrames& frames, bool always)
{
    DrawList_Empty(frames.lists[0]);
    DrawList_Empty(frames.lists[1]);
    frames.recording = 0;
    frames.shownAny = false;
    frames.stale = true;
    frames.always = always;
    frames.passEnded = false;
}

DrawList& DrawFrames_Recording(DrawFrames& frames)
{
    DrawList& list = frames.lists[frames.recording];
    // Emptying waits for the next draw, so a pass that draws nothing keeps the earlier picture.
    if (frames.passEnded) {
        frames.passEnded = false;
        DrawList_Empty(list);
    }
    return list;
}

const DrawList& DrawFrames_Shown(const DrawFrames& frames)
{
    return frames.lists[1 - frames.recording];
}

void DrawFrames_Stale(DrawFrames& frames)
{
    frames.stale = true;
}

void DrawFrames_PassEnded(DrawFrames& frames)
{
    frames.passEnded = true;
}

const DrawList* DrawFrames_End(DrawFrames& frames, bool force)
{
    frames.passEnded = false;
    DrawList& recorded = frames.lists[frames.recording];
    // A lone text too long for the list leaves count at 0, yet the frame did draw; the overflow
    // flag shows it.
    const bool drew = recorded.count > 0 || recorded.overflowed;
    const bool must = force || frames.always || frames.stale || !frames.shownAny;
    if (!drew && !must) {
        return nullptr;
    }
    if (drew && !must && DrawList_Same(recorded, DrawFrames_Shown(frames))) {
        DrawList_Empty(recorded);
        return nullptr;
    }
    // With nothing drawn there is no swap, so a forced or stale frame presents the screen's list
    // again.
    if (drew) {
        frames.recording = 1 - frames.recording;
    }
    // After a swap this empties the list shown before, not the one returned, which keeps its
    // contents until a later swap.
    DrawList_Empty(DrawFrames_Recording(frames));
    frames.shownAny = true;
    frames.stale = false;
    return &DrawFrames_Shown(frames);
}
