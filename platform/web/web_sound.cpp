#include "platform/web/web_sound.h"

#include "platform/sdl/sdl_audio.h"

#include <emscripten.h>

EM_JS(int, WebSound_PageSaysMuted, (), {
    return Module['kelmoSoundMuted'] === true ? 1 : 0;
});

EM_JS(void, WebSound_Send, (int muted), {
    if (typeof Module['onKelmoSound'] === 'function') Module['onKelmoSound'](muted !== 0);
});

namespace {

bool told = false;
bool lastMuted = false;

} // namespace

bool WebSound_KeptMuted()
{
    return WebSound_PageSaysMuted() != 0;
}

void WebSound_Tell()
{
    const bool muted = SdlAudio_Muted();
    if (told && muted == lastMuted) {
        return;
    }
    told = true;
    lastMuted = muted;
    WebSound_Send(muted ? 1 : 0);
}

// The page's Sound button, and its tests.
extern "C" EMSCRIPTEN_KEEPALIVE int kelmo_sound_muted()
{
    return SdlAudio_Muted() ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void kelmo_set_sound_muted(int muted)
{
    if (SdlAudio_Muted() != (muted != 0)) {
        SdlAudio_ToggleMute();
    }
    WebSound_Tell();
}
