#include "platform/sdl/sdl_events.h"

#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_draws.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_kit.h"
#include "platform/sdl/watch_keys.h"

SdlEventLeft SdlEvents_Handle(const SDL_Event& event, bool watching)
{
    if (event.type == SDL_QUIT) {
        SdlKit_Closed = true;
        return SdlEventLeft::Nothing;
    }
    if (event.type == SDL_WINDOWEVENT) {
        return SdlEventLeft::Window;
    }
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
        // The renderer lost its textures (a Direct3D device reset after a display-mode
        // change, a driver reset, the lock screen, a lost WebGL context): make them again
        // from the kept pixels, and draw the picture on the screen again.
        SdlKit_RemakeTextures();
        SdlDraws_Stale();
        return event.type == SDL_RENDER_DEVICE_RESET ? SdlEventLeft::DeviceReset : SdlEventLeft::TargetsReset;
    }
    if (event.type == SDL_KEYDOWN && SdlAudio_IsMuteKey(event.key)) {
        SdlAudio_ToggleMute();
        return SdlEventLeft::Nothing;
    }
    if (event.type == SDL_KEYDOWN && SdlAudio_VolumeKeyStep(event.key) != 0) {
        SdlAudio_StepVolume(SdlAudio_VolumeKeyStep(event.key));
        return SdlEventLeft::Nothing;
    }
    SdlInput_HandleEvent(event);
    // A pad alone has no M key: its chord mutes or unmutes as M does.
    if (SdlInput_TakeMuteChord()) {
        SdlAudio_ToggleMute();
    }
    // Nor [ and ]: its chords step the volume as they do.
    SdlAudio_StepVolume(SdlInput_TakeVolumeSteps());
    if (watching) {
        WatchKeys_HandleEvent(event);
    }
    return SdlEventLeft::Nothing;
}
