// The picture's size as the page asks for it (Module._kelmo_picture_width() and
// _kelmo_picture_height()) to size its canvas. Each program the page hosts (the game's web
// kit, the bare page of bench/) includes this in one of its sources.
#pragma once

#include "platform/kit.h"

#include <emscripten.h>

extern "C" EMSCRIPTEN_KEEPALIVE inline int kelmo_picture_width()
{
    return Kit_PictureWidth;
}

extern "C" EMSCRIPTEN_KEEPALIVE inline int kelmo_picture_height()
{
    return Kit_PictureHeight;
}
