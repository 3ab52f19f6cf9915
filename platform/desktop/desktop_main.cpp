// Program entry of the desktop build. SDL.h comes first so that on Windows SDL2main can turn
// this main into the GUI entry point.
#include <SDL.h>

#include "platform/kit_game.h"

int main(int, char*[])
{
    return Kelmo_Main();
}
