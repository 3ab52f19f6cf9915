// The desktop kit: the window and its events, the frame's present, wait and poll, the
// fullscreen keys, the single-instance lock; what it starts for is its mode (kit_mode.h).
#include "platform/common/shown_text.h"
#include "platform/desktop/frame_log.h"
#include "platform/desktop/frame_wait.h"
#include "platform/desktop/kit_mode.h"
#include "platform/desktop/picture_canvas.h"
#include "platform/desktop/picture_fit.h"
#include "platform/desktop/present.h"
#include "platform/desktop/single_instance.h"
#include "platform/desktop/sound_setting.h"
#include "platform/kit.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_draws.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_kit.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Longest single wait while the game stands still; it only bounds how long one call of
// the wait may take, the pump keeps waiting until focus returns.
constexpr int IdleWaitMs = 1000;

bool started = false;
bool focused = true;
bool minimised = false;
ScaleRule scaleRule = ScaleRule::Fill;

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

// The picture's scaling for the window's drawable area as it is now. A canvas the renderer
// cannot make (too little video memory) leaves the picture at whole multiples.
bool FitPicture()
{
    int width = 0;
    int height = 0;
    if (!PictureCanvas_OutputSize(SdlKit_Renderer, &width, &height)) {
        return false;
    }
    // A minimised window may report no size at all: keep what it had.
    if (width <= 0 || height <= 0) {
        return true;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(SdlKit_Renderer, &info);
    FitPlan plan = PictureFit_Plan(width, height, scaleRule, info.max_texture_width, info.max_texture_height);
    if (KitMode_Get() == KitMode::Watch) {
        plan = PictureFit_OnCanvas(plan);
    }
    if (!PictureCanvas_Apply(SdlKit_Renderer, plan)) {
        plan = PictureFit_Plan(width, height, ScaleRule::Whole, 0, 0);
        if (!PictureCanvas_Apply(SdlKit_Renderer, plan)) {
            return false;
        }
    }
    SdlKit_SetTextureScale(plan.way == FitWay::Smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return true;
}

// A setting's value from outside, for its error line: its first 40 bytes, unprintable ones
// as '?', "..." after a cut.
constexpr std::size_t ShownValueBytes = 40;
void ShowValue(const char* value, char (&shown)[ShownValueBytes + 4])
{
    const std::size_t length = std::strlen(value);
    if (ShownText_Put(shown, ShownValueBytes + 1, value, length, ShownValueBytes, ShownBytes::AsQuestionMarks) < length) {
        std::strcat(shown, "...");
    }
}

// KELMO_SCALE comes from outside: an unknown value is named and the picture fills the screen.
void ReadScaleRule()
{
    const char* value = SDL_getenv("KELMO_SCALE");
    if (PictureFit_ParseRule(value, &scaleRule)) {
        return;
    }
    char shown[ShownValueBytes + 4];
    ShowValue(value, shown);
    std::fprintf(stderr, "kelmo: KELMO_SCALE=%s is neither 'fill' nor 'whole'; filling the screen\n", shown);
}

// KELMO_PRESENT=always presents every frame, changed or not (for comparison, and for a
// driver that must have a present every frame); unset, empty or 'changed', only a frame
// whose picture changed. Anything else is named and taken as 'changed'.
bool ReadPresentAlways()
{
    const char* value = SDL_getenv("KELMO_PRESENT");
    if (value == nullptr || value[0] == '\0' || SDL_strcmp(value, "changed") == 0) {
        return false;
    }
    if (SDL_strcmp(value, "always") == 0) {
        return true;
    }
    char shown[ShownValueBytes + 4];
    ShowValue(value, shown);
    std::fprintf(stderr, "kelmo: KELMO_PRESENT=%s is neither 'changed' nor 'always'; presenting changed frames\n",
                 shown);
    return false;
}

int ReportedHertz()
{
    SDL_DisplayMode display;
    const int index = SdlKit_Window != nullptr ? SDL_GetWindowDisplayIndex(SdlKit_Window) : -1;
    if (index >= 0 && SDL_GetCurrentDisplayMode(index, &display) == 0) {
        return display.refresh_rate;
    }
    return 0;
}

bool Fullscreen()
{
    return SdlKit_Window != nullptr && (SDL_GetWindowFlags(SdlKit_Window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void DisplayChanged()
{
    Present_DisplayChanged(ReportedHertz(), Fullscreen());
}

void ToggleFullscreen()
{
    const bool fullscreen = (SDL_GetWindowFlags(SdlKit_Window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(SdlKit_Window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        return;
    }
    // Nothing in the game uses the mouse; in fullscreen its pointer would only sit on the picture.
    SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
    SdlDraws_Stale();
    DisplayChanged();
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
        SdlDraws_Stale();
        Present_WindowShown();
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        // What the window showed may be gone: its picture is presented again.
        SdlDraws_Stale();
        Present_WindowShown();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        SdlKit_Closed = true;
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        SdlDraws_Stale();
        DisplayChanged();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        SdlDraws_Stale();
        FitPicture();
        break;
    default:
        break;
    }
}

void HandleEvent(const SDL_Event& event)
{
    if (event.type == SDL_KEYDOWN && IsFullscreenKey(event.key)) {
        ToggleFullscreen();
        return;
    }
    switch (SdlEvents_Handle(event, KitMode_Get() == KitMode::Watch)) {
    case SdlEventLeft::Window:
        HandleWindowEvent(event.window);
        break;
    case SdlEventLeft::DeviceReset:
        // The picture's canvas went with the device too.
        PictureCanvas_Lost();
        FitPicture();
        break;
    case SdlEventLeft::TargetsReset:
        FitPicture();
        break;
    case SdlEventLeft::Nothing:
        break;
    }
}

// A display server that hangs up a connection as it comes (an X server resetting as its
// last client leaves) lets a try a moment later through: where a display is named, a few
// tries over about three quarters of a second before the one line.
constexpr int DisplayTries = 5;

bool DisplayNamed()
{
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

bool StartWindow()
{
    // Controller state is read only when the game runs; keeping it current while the game
    // stands still lets the first frame after a return see what is really held.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // A game in a window must not switch off the desktop's compositor while it runs.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The picture is scaled to the display's real pixels: Windows must not stretch (and
    // blur) the window behind the game's back on a high-DPI display.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    const int tries = DisplayNamed() ? DisplayTries : 1;
    Uint32 wait = 50;
    for (int attempt = 1;; ++attempt) {
        const bool last = attempt == tries;
        if (!SdlKit_StartSdl(last)) {
            if (last) {
                return false;
            }
        } else if (DriverShowsWindows()) {
            break;
        } else if (last) {
            // SDL falls back to a driver that shows nothing when the display's would not start.
            if (tries > 1) {
                SDL_SetError("tried %d times; only SDL's invisible '%s' driver is available", tries,
                             SDL_GetCurrentVideoDriver());
            } else {
                SDL_SetError("only SDL's invisible '%s' driver is available", SDL_GetCurrentVideoDriver());
            }
            return SdlKit_Fail("no display");
        } else {
            SdlKit_End();
        }
        SDL_Delay(wait);
        wait *= 2;
    }

    SDL_Rect usable{0, 0, Kit_PictureWidth, Kit_PictureHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    const PictureSize opening = PictureFit_OpeningSize(usable.w, usable.h);
    // Hidden until the renderer exists: a GL renderer makes SDL destroy the window and open
    // it again, and a window shown before that would flash up, vanish and come back.
    SdlKit_Window = SDL_CreateWindow("Kelmo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opening.width,
                                     opening.height,
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (SdlKit_Window == nullptr) {
        return SdlKit_Fail("cannot open the window");
    }
    const PictureSize smallest = PictureFit_MinimumSize(usable.w, usable.h);
    SDL_SetWindowMinimumSize(SdlKit_Window, smallest.width, smallest.height);
    bool vsync = false;
    if (!SdlKit_StartRenderer(true, &vsync)) {
        return false;
    }
    SdlDraws_Start(ReadPresentAlways());
    SDL_ShowWindow(SdlKit_Window);
    // Once shown, where the window manager's frame is known.
    PictureFit_FitSmallScreen(SdlKit_Window, usable);
    if (!FitPicture()) {
        return SdlKit_Fail("cannot scale the picture");
    }
    SDL_ShowCursor(SDL_ENABLE);
    FrameLog_Start();
    FrameWait_Start(SDL_GetPerformanceFrequency());
    Present_Start(vsync, ReportedHertz(), Fullscreen());
    return true;
}

void PollEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        HandleEvent(event);
    }
}

// False when another copy runs. Only a player takes the lock: watching a replay never
// keeps anyone from playing.
bool ClaimInstance()
{
    if (KitMode_Get() != KitMode::Play) {
        return true;
    }
    char why[2048];
    const InstanceClaim claim = SingleInstance_Acquire(why, sizeof why);
    if (claim == InstanceClaim::AlreadyRunning) {
        std::fprintf(stderr, "kelmo: already running\n");
        return false;
    }
    // The lock only keeps a second copy away, and each copy keeps its replay in files of
    // its own: a machine with no safe place for it still gets to play.
    if (claim == InstanceClaim::NoSafePlace) {
        std::fprintf(stderr, "kelmo: cannot make the single-instance lock (%s); starting without it\n", why);
    }
    return true;
}

static_assert(SoundSetting_VolumeSteps == SoundMixer_VolumeSteps, "the file keeps the mixer's volume steps");

// The sound as the player has it now, to keep.
SoundChoice SoundNow()
{
    return SoundChoice{SdlAudio_Muted(), SdlAudio_Volume()};
}

} // namespace

int Kit_Start()
{
    if (started) {
        return 0;
    }
    // A replay played unseen needs nothing of the machine.
    if (KitMode_Get() == KitMode::Headless) {
        started = true;
        return 0;
    }
    if (!ClaimInstance()) {
        return -1;
    }
    SdlKit_Closed = false;
    focused = true;
    minimised = false;
    ReadScaleRule();
    started = true;
    if (!StartWindow()) {
        Kit_End();
        return -1;
    }
    SdlKit_SeedRandomFromClock();
    const SoundChoice kept = SoundSetting_Start();
    SdlAudio_Start(kept.muted, nullptr, kept.volume);
    SoundSetting_StartedAs(SoundNow());
    return 0;
}

void Kit_End()
{
    SoundSetting_Follow(SoundNow());
    SoundSetting_End();
    SdlAudio_End();
    FrameLog_Finish();
    Present_End();
    PictureCanvas_Release();
    SdlKit_End();
    started = false;
    SingleInstance_Release();
}

int Kit_Pump()
{
    SdlInput_BeginFrame();
    SdlAudio_Tick();
    PollEvents();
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

// One frame's end, as the kit runs it: show what the game drew at once, wait until the next
// frame is due, then read what came meanwhile, so the frame drawn next sees the freshest
// input and reaches the screen at the next present. A frame whose picture is on the screen
// already is neither drawn nor presented: it waits for its slot on the timer (pacing.h).
int Kit_Present()
{
    if (SdlKit_Closed || SdlKit_Renderer == nullptr) {
        return -1;
    }
    // A canvas made anew holds no picture.
    if (PictureCanvas_Remade()) {
        SdlDraws_Stale();
    }
    std::uint64_t wake = 0;
    if (SdlDraws_End(Present_EveryFrame())) {
        PictureCanvas_BeforePresent(SdlKit_Renderer);
        wake = Present_Frame();
        PictureCanvas_AfterPresent(SdlKit_Renderer);
    } else {
        wake = Present_Skip();
    }
    // M, [ or ] or the pad's chords, pressed a frame ago, are kept now that the frame is on
    // screen: the write is flushed to the disk, and the wait for the next frame absorbs it.
    SoundSetting_Follow(SoundNow());
    FrameWait_Until(wake);
    PollEvents();
    return SdlKit_Closed ? -1 : 0;
}
