// Program entry of the SDL build. SDL.h comes first so that on Windows SDL2main can turn
// this main into the GUI entry point.
#include <SDL.h>

#ifdef __EMSCRIPTEN__
// A browser drives the frame loop itself, one pass at a time (platform/web/web_kit.h).
#include "platform/web/web_kit.h"

int Kelmo_Start();
bool Kelmo_Pass();
void Kelmo_End();

int main(int, char*[])
{
    return Web_Run(Kelmo_Start, Kelmo_Pass, Kelmo_End);
}
#else
int Kelmo_Main();

int main(int, char*[])
{
    return Kelmo_Main();
}
#endif
