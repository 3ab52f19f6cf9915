// A kit with no window: pad states and pump results come from the caller, the random source
// is seeded by the caller, image loads succeed unless told to fail, and every draw and every
// sound of the current frame is recorded. Nothing is allocated once the images are loaded.
#pragma once

enum ScriptedDrawKind { ScriptedKit_DrawImage, ScriptedKit_DrawText };

struct ScriptedDraw {
    ScriptedDrawKind kind;
    int x;
    int y;
    const char* image; // bare file name of the drawn image
    int tile;          // tile index within a strip, -1 for a whole image
    const char* text;  // the text as drawn, after formatting
    int color;
    int handle;        // the image's handle, -1 for a text
};

// Forgets images, failures, draws and the script; the pad reads 0 and Esc is up.
void ScriptedKit_Reset();
// Makes the load of this image fail; the bare file name, e.g. "tetblock.bmp".
void ScriptedKit_FailLoad(const char* bareName);
// Makes Kit_Start fail.
void ScriptedKit_FailStart();
void ScriptedKit_SetPad(int pad);
void ScriptedKit_SetEsc(bool held);
// Called at every Kit_Pump with the number of pumps before it; returns the pump's result.
// It may set the pad and Esc for the frame that follows.
void ScriptedKit_OnPump(int (*script)(int pumps));

// Forgets the draws and sounds recorded so far.
void ScriptedKit_BeginFrame();
int ScriptedKit_DrawCount();
const ScriptedDraw& ScriptedKit_Draw(int index);
// Kit_Clear calls since the frame began.
int ScriptedKit_ClearCount();
// True when a draw was dropped because the frame's record was full.
bool ScriptedKit_Overflowed();
// The sounds played since the frame began, in the order asked. A frame keeps the first
// ScriptedKit_MaxSounds; the count goes on past them.
constexpr int ScriptedKit_MaxSounds = 16;
int ScriptedKit_SoundCount();
int ScriptedKit_Sound(int index);
// Kit_End calls so far.
int ScriptedKit_EndCalls();
