#include "platform/sdl/sdl_text.h"

// The page's text: the atlas tools/make_atlas.py drew from the shipped font at build time,
// preloaded with the pictures, so the page carries no font renderer.
bool SdlText_Start(SDL_Renderer* renderer)
{
    static const char AtlasFile[] = "fonts/unifont-ascii.png";
    if (SdlText_Load(renderer, AtlasFile)) {
        return true;
    }
    SDL_SetError("no usable text atlas %s", AtlasFile);
    return false;
}
