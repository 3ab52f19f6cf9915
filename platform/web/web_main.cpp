// Program entry of the web build: a browser drives the frame loop itself, one pass at a
// time (platform/web/web_kit.h).
#include <SDL.h>

#include "platform/kit_game.h"
#include "platform/web/web_kit.h"

int main(int, char*[])
{
    return WebKit_Run(Kelmo_Start, Kelmo_Pass, Kelmo_End);
}
