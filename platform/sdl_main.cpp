// Program entry of the SDL build. SDL.h comes first so that on Windows SDL2main can turn
// this main into the GUI entry point.
#include <SDL.h>

int Kelmo_Main();

int main(int, char*[])
{
    return Kelmo_Main();
}
