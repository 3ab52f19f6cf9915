#include "platform/sdl/sdl_draws.h"

#include "platform/sdl/sdl_images.h"
#include "platform/sdl/sdl_kit.h"
#include "platform/sdl/sdl_text.h"

namespace {

// Two lists with their texts: kept for the run, never on the frame's stack.
DrawFrames frames;

void ClearTarget()
{
    SDL_SetRenderDrawColor(SdlKit_Renderer, 0, 0, 0, 255);
    SDL_RenderClear(SdlKit_Renderer);
}

void Replay(const DrawList& list)
{
    // A list that does not start with a clear (nothing drawn yet: the empty first screen)
    // still draws on black, not on whatever the buffer held.
    if (list.count == 0 || list.entries[0].kind != DrawKind::Clear) {
        ClearTarget();
    }
    for (int i = 0; i < list.count; ++i) {
        const DrawEntry& entry = list.entries[i];
        switch (entry.kind) {
        case DrawKind::Clear:
            ClearTarget();
            break;
        case DrawKind::Image:
            SdlImages_Draw(entry.x, entry.y, entry.value);
            break;
        case DrawKind::Text:
            SdlText_Draw(entry.x, entry.y, entry.value, DrawList_TextOf(list, entry), entry.textLength);
            break;
        }
    }
}

} // namespace

void SdlDraws_Start(bool always)
{
    DrawFrames_Start(frames, always);
}

DrawList& SdlDraws_Recording()
{
    return DrawFrames_Recording(frames);
}

void SdlDraws_Stale()
{
    DrawFrames_Stale(frames);
}

void SdlDraws_PassEnded()
{
    DrawFrames_PassEnded(frames);
}

bool SdlDraws_End(bool force)
{
    const DrawList* list = DrawFrames_End(frames, force);
    if (list == nullptr || SdlKit_Renderer == nullptr) {
        return false;
    }
    Replay(*list);
    return true;
}

void SdlDraws_DrawRecorded()
{
    if (SdlKit_Renderer != nullptr) {
        Replay(DrawFrames_Recording(frames));
    }
}
