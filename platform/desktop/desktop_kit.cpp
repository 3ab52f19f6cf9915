#include "platform/desktop/desktop_kit.h"

#include "platform/desktop/frame_log.h"
#include "platform/desktop/picture_fit.h"
#include "platform/desktop/present.h"
#include "platform/desktop/single_instance.h"
#include "platform/kit.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_images.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_text.h"

#include <cstdio>
#include <cstring>

namespace {

// Longest single wait while the game stands still; it only bounds how long one call of
// the wait may take, the pump keeps waiting until focus returns.
constexpr int IdleWaitMs = 1000;

bool sdlStarted = false;
bool focused = true;
bool minimised = false;

bool ContainsNoCase(const char* text, const char* word)
{
    const size_t length = std::strlen(word);
    for (; *text != '\0'; ++text) {
        if (SDL_strncasecmp(text, word, length) == 0) {
            return true;
        }
    }
    return false;
}

// SDL falls back to a driver that shows nothing when there is no display. The game must
// fail instead, unless the invisible driver was asked for by name (tests do that).
bool DriverShowsWindows()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        return false;
    }
    if (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0) {
        return true;
    }
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked != nullptr && ContainsNoCase(asked, driver);
}

void ToggleFullscreen()
{
    const bool fullscreen = (SDL_GetWindowFlags(SdlKit_Window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(SdlKit_Window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        return;
    }
    // Nothing in the game uses the mouse; in fullscreen its pointer would only sit on the picture.
    SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
    Present_DisplayChanged();
}

// F11 and Alt+Enter belong to the window, not to the game: they set no pad bit.
bool IsFullscreenKey(const SDL_KeyboardEvent& key)
{
    if (key.state != SDL_PRESSED || key.repeat != 0) {
        return false;
    }
    const SDL_Scancode code = key.keysym.scancode;
    return code == SDL_SCANCODE_F11
        || ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0);
}

void HandleWindowEvent(const SDL_WindowEvent& window)
{
    switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focused = false;
        SdlInput_FocusLost();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        focused = true;
        SdlInput_FocusGained();
        Present_WindowShown();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        minimised = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        minimised = false;
        Present_WindowShown();
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        Present_WindowShown();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        SdlKit_Closed = true;
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        Present_DisplayChanged();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        PictureFit_Apply(SdlKit_Renderer);
        break;
    default:
        break;
    }
}

void HandleEvent(const SDL_Event& event)
{
    if (event.type == SDL_QUIT) {
        SdlKit_Closed = true;
    } else if (event.type == SDL_WINDOWEVENT) {
        HandleWindowEvent(event.window);
    } else if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
        // The renderer lost its textures (a Direct3D device reset after a display-mode
        // change, a driver reset, the lock screen): make them again from the kept pixels.
        SdlImages_Recreate(SdlKit_Renderer);
        SdlText_Recreate(SdlKit_Renderer);
    } else if (event.type == SDL_KEYDOWN && IsFullscreenKey(event.key)) {
        ToggleFullscreen();
    } else if (event.type == SDL_KEYDOWN && SdlAudio_IsMuteKey(event.key)) {
        SdlAudio_ToggleMute();
    } else {
        SdlInput_HandleEvent(event);
    }
}

// Start-up failures are the one thing the kit reports: the game itself only exits with -1.
bool Fail(const char* what)
{
    std::fprintf(stderr, "kelmo: %s: %s\n", what, SDL_GetError());
    return false;
}

bool StartWindow()
{
    // Controller state is read only when the game runs; keeping it current while the game
    // stands still lets the first frame after a return see what is really held.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // A game in a window must not switch off the desktop's compositor while it runs.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The picture is scaled by whole multiples to the display's real pixels: Windows must not
    // stretch (and blur) the window behind the game's back on a high-DPI display.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    // Sharp pixels at every scale.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return Fail("no display");
    }
    sdlStarted = true;
    if (!DriverShowsWindows()) {
        SDL_SetError("only SDL's invisible '%s' driver is available", SDL_GetCurrentVideoDriver());
        return Fail("no display");
    }
    // Without a controller subsystem the keyboard still works.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    SDL_Rect usable{0, 0, Kit_PictureWidth, Kit_PictureHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    const PictureSize opening = PictureFit_OpeningSize(usable.w, usable.h);
    // Hidden until the renderer exists: a GL renderer makes SDL destroy the window and open
    // it again, and a window shown before that would flash up, vanish and come back.
    SdlKit_Window = SDL_CreateWindow("Kelmo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opening.width,
                                     opening.height,
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (SdlKit_Window == nullptr) {
        return Fail("cannot open the window");
    }
    const PictureSize smallest = PictureFit_MinimumSize(usable.w, usable.h);
    SDL_SetWindowMinimumSize(SdlKit_Window, smallest.width, smallest.height);
    bool vsync = true;
    SdlKit_Renderer = SDL_CreateRenderer(SdlKit_Window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (SdlKit_Renderer == nullptr) {
        vsync = false;
        SdlKit_Renderer = SDL_CreateRenderer(SdlKit_Window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (SdlKit_Renderer == nullptr) {
        return Fail("cannot draw in the window");
    }
    if (!PictureFit_Start(SdlKit_Renderer)) {
        return Fail("cannot scale the picture");
    }
    SDL_ShowWindow(SdlKit_Window);
    // Once shown, where the window manager's frame is known.
    PictureFit_FitSmallScreen(SdlKit_Window, usable);
    PictureFit_Apply(SdlKit_Renderer);
    SDL_ShowCursor(SDL_ENABLE);
    // The game reads keys, not typed text.
    SDL_StopTextInput();
    if (!SdlText_Start(SdlKit_Renderer)) {
        return Fail("no font");
    }
    SdlKit_GrowDrawQueue();
    FrameLog_Start();
    Present_Start(SdlKit_Renderer, vsync);
    return true;
}

} // namespace

int Kit_Start()
{
    if (sdlStarted) {
        return 0;
    }
    char why[2048];
    const InstanceClaim claim = SingleInstance_Acquire(why, sizeof why);
    if (claim == InstanceClaim::AlreadyRunning) {
        std::fprintf(stderr, "kelmo: already running\n");
        return -1;
    }
    // The lock only keeps a second copy away, and the game writes no files for two copies
    // to spoil: a machine with no safe place for it still gets to play.
    if (claim == InstanceClaim::NoSafePlace) {
        std::fprintf(stderr, "kelmo: cannot make the single-instance lock (%s); starting without it\n", why);
    }
    SdlKit_Closed = false;
    focused = true;
    minimised = false;
    if (!StartWindow()) {
        Kit_End();
        return -1;
    }
    SdlKit_SeedRandomFromClock();
    SdlAudio_Start();
    return 0;
}

void Kit_End()
{
    SdlAudio_End();
    FrameLog_Finish();
    SdlKit_Release();
    if (sdlStarted) {
        SDL_Quit();
    }
    sdlStarted = false;
    SingleInstance_Release();
}

void DesktopKit_PollEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        HandleEvent(event);
    }
}

int Kit_Pump()
{
    SdlInput_BeginFrame();
    DesktopKit_PollEvents();
    SDL_Event event;
    // In the background the game stands still: no frames, and a wait that sleeps in the
    // event queue rather than polling it.
    SdlAudio_SetStill(!focused || minimised);
    while (!SdlKit_Closed && (!focused || minimised)) {
        if (SDL_WaitEventTimeout(&event, IdleWaitMs)) {
            HandleEvent(event);
            while (SDL_PollEvent(&event)) {
                HandleEvent(event);
            }
        }
    }
    SdlAudio_SetStill(false);
    return SdlKit_Closed ? -1 : 0;
}
