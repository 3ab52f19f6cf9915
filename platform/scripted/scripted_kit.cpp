/*
 * Implements the kit's calls on fixed tables, so a caller can drive the game by script and then
 * inspect what it drew and played. Loads fill an image table whose index is the handle; draws copy
 * from that table into the frame's record, and texts go to an arena beside it. Kit_Pump marks the
 * frame boundary: it runs the script, then empties the record. All state is global, so
 * ScriptedKit_Reset must come before each independent run.
 */
#include "platform/scripted/scripted_kit.h"

#include "platform/kit.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int MaxImages = 32;
constexpr int MaxFailures = 8;
constexpr int NameLength = 64;
constexpr int MaxDraws = 2048;
constexpr int TextArenaSize = 64 * 1024;

struct LoadedImage {
    char name[NameLength];
    int tile;
};

LoadedImage images[MaxImages];
int imageCount;
char failures[MaxFailures][NameLength];
int failureCount;
bool startFails;

int pad;
bool escHeld;
int (*pumpScript)(int);
int pumps;
int endCalls;

ScriptedDraw draws[MaxDraws];
int drawCount;
// Holds the frame's texts back to back, each with its terminating zero. Recorded draws point into
// it, so their text is good only until the next frame's texts overwrite it.
char textArena[TextArenaSize];
int textUsed;
bool overflowed;
int clears;

int sounds[ScriptedKit_MaxSounds];
int soundCount;

// Returns a pointer into the given name, just past its last slash of either kind: "a/b\c.bmp"
// gives "c.bmp". A name with no slash comes back whole.
const char* BareName(const char* name)
{
    const char* bare = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/')
            bare = p + 1;
    return bare;
}

bool LoadFails(const char* bare)
{
    for (int i = 0; i < failureCount; ++i)
        if (std::strcmp(failures[i], bare) == 0)
            return true;
    return false;
}

// The handle is the slot's index. Loading one name twice takes two slots, and a full table gives
// -1, as a failed load does.
int AddImage(const char* bare, int tile)
{
    if (imageCount == MaxImages)
        return -1;
    std::snprintf(images[imageCount].name, NameLength, "%s", bare);
    images[imageCount].tile = tile;
    return imageCount++;
}

ScriptedDraw* NextDraw()
{
    if (drawCount == MaxDraws) {
        overflowed = true;
        return nullptr;
    }
    return &draws[drawCount++];
}

} // namespace

void ScriptedKit_Reset()
{
    imageCount = 0;
    failureCount = 0;
    startFails = false;
    pad = 0;
    escHeld = false;
    pumpScript = nullptr;
    pumps = 0;
    endCalls = 0;
    // Clears the draw, text and sound counts as well, so what was recorded before the reset can't
    // be counted after it.
    ScriptedKit_BeginFrame();
}

void ScriptedKit_FailLoad(const char* bareName)
{
    if (failureCount < MaxFailures)
        std::snprintf(failures[failureCount++], NameLength, "%s", bareName);
}

void ScriptedKit_FailStart() { startFails = true; }
void ScriptedKit_SetPad(int value) { pad = value; }
void ScriptedKit_SetEsc(bool held) { escHeld = held; }
void ScriptedKit_OnPump(int (*script)(int)) { pumpScript = script; }

void ScriptedKit_BeginFrame()
{
    drawCount = 0;
    textUsed = 0;
    overflowed = false;
    clears = 0;
    soundCount = 0;
}

int ScriptedKit_DrawCount() { return drawCount; }
int ScriptedKit_ClearCount() { return clears; }
// The index is not checked: it must be from 0 to ScriptedKit_DrawCount() - 1.
const ScriptedDraw& ScriptedKit_Draw(int index) { return draws[index]; }
bool ScriptedKit_Overflowed() { return overflowed; }
int ScriptedKit_EndCalls() { return endCalls; }
int ScriptedKit_SoundCount() { return soundCount; }
// The count can pass the stored sounds: after 20 sounds, index 15 gives the last one kept and
// index 16 gives -1.
int ScriptedKit_Sound(int index) { return index >= 0 && index < soundCount && index < ScriptedKit_MaxSounds ? sounds[index] : -1; }

int Kit_Start() { return startFails ? -1 : 0; }
void Kit_End() { ++endCalls; }

int Kit_Pump()
{
    // The script runs before the record is emptied, so it can still look at the frame just
    // finished. The first pump passes 0.
    const int result = pumpScript ? pumpScript(pumps) : 0;
    ++pumps;
    ScriptedKit_BeginFrame();
    return result;
}

int Kit_Present() { return 0; }
int Kit_Clear()
{
    ++clears;
    return 0;
}
int Kit_EscHeld() { return escHeld ? 1 : 0; }
int Kit_PadState() { return pad; }

int Kit_LoadImage(const char* name)
{
    const char* bare = BareName(name);
    if (LoadFails(bare))
        return -1;
    return AddImage(bare, -1);
}

int Kit_LoadTiles(const char* name, int count, int, int, int, int, int* handles)
{
    const char* bare = BareName(name);
    const bool fails = LoadFails(bare);
    // Each tile gets a slot of its own: with 5 images loaded, a strip of 3 gets handles 5, 6 and 7
    // for tiles 0, 1 and 2.
    for (int k = 0; k < count; ++k)
        handles[k] = fails ? -1 : AddImage(bare, k);
    return fails ? -1 : 0;
}

void Kit_DrawImage(int x, int y, int handle)
{
    // Handles of failed loads are -1, so drawing one records nothing and does not count as an
    // overflow.
    if (handle < 0 || handle >= imageCount)
        return;
    ScriptedDraw* draw = NextDraw();
    if (!draw)
        return;
    *draw = ScriptedDraw{ScriptedKit_DrawImage, x, y, images[handle].name, images[handle].tile, nullptr, 0, handle};
}

void Kit_DrawText(int x, int y, int color, const char* text)
{
    const int length = static_cast<int>(std::strlen(text));
    // Checked before a draw slot is taken, so a text that does not fit leaves no half-filled entry
    // behind. The 1 is for the terminating zero.
    if (textUsed + length + 1 > TextArenaSize) {
        overflowed = true;
        return;
    }
    ScriptedDraw* draw = NextDraw();
    if (!draw)
        return;
    char* copy = textArena + textUsed;
    std::memcpy(copy, text, length + 1);
    textUsed += length + 1;
    *draw = ScriptedDraw{ScriptedKit_DrawText, x, y, nullptr, -1, copy, color, -1};
}

void Kit_PlaySound(int sound)
{
    if (soundCount < ScriptedKit_MaxSounds)
        sounds[soundCount] = sound;
    ++soundCount;
}
