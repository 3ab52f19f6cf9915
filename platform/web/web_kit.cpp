// The kit in a browser tab: the same SDL2 images, text and input as the desktop kit, with a
// frame loop that the browser drives.
//
// A browser calls the page back once per display frame and must get control back at once:
// nothing here sleeps, spins or waits for focus. Each callback runs the passes that the
// wall clock says are due (pass_clock.h) and then presents, so what a pass draws
// is seen at the browser's next frame; the present inside the pass has nothing left to
// show. A hidden tab, or a canvas that has lost the keyboard, runs no passes and resumes on
// focus or a click. A tab never closes itself, so when the loop ends (Esc) the page is
// told and shows that the game is over.
#include "platform/web/web_kit.h"

#include "platform/kit.h"
#include "platform/kit_game.h"
#include "platform/web/page_canvas.h"
#include "platform/web/page_size.h"
#include "platform/web/page_view.h"
#include "platform/web/pass_clock.h"
#include "platform/web/web_sound.h"
#include "platform/web/web_watch.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_draws.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_kit.h"

#include <emscripten.h>
#include <emscripten/html5.h>


// Whether the player is here: the page decides (Module.kelmoPlayerHere, page.js), as it
// also tells the player when the game stands still. A page without that test plays always.
EM_JS(int, Web_GameHasFocus, (), {
    var here = Module['kelmoPlayerHere'];
    return typeof here !== 'function' || here() ? 1 : 0;
});

// The page asks for SDL's software renderer with Module.kelmoRenderer = 'software'.
EM_JS(int, Web_WantsSoftwareRenderer, (), {
    return Module['kelmoRenderer'] === 'software' ? 1 : 0;
});

// stopped: the page asked for the end (kelmo_stop), to start another run.
EM_JS(void, Web_Ended, (int stopped), {
    if (typeof Module['onKelmoEnded'] === 'function') Module['onKelmoEnded'](!!stopped);
});

EM_JS(void, Web_Failed, (), {
    if (typeof Module['onKelmoFailed'] === 'function') Module['onKelmoFailed']();
});

namespace {

// The program's own start-up, pass and end, handed over by the program entry.
bool (*runPass)() = nullptr;
void (*endProgram)() = nullptr;

bool started = false;
// Between WebKit_Run and the run's end.
bool running = false;
bool gameFocused = false;
PassClock passClock;
// Game frames run since start-up, and the browser frames that presented a picture, read by
// the page and its tests.
unsigned framesRun = 0;
unsigned presents = 0;

void HandleEvent(const SDL_Event& event)
{
    // Of the window events only the close: focus comes from the page (Web_GameHasFocus),
    // not from SDL's window events, which know only the browser window and not the canvas.
    if (SdlEvents_Handle(event, WebWatch_Watching()) == SdlEventLeft::Window
        && event.window.event == SDL_WINDOWEVENT_CLOSE) {
        SdlKit_Closed = true;
    }
}

bool StartCanvas()
{
    // Keys come from the canvas only, so typing elsewhere on the page does not play, and
    // the keys the game takes (arrows, Space) do not scroll the page while it has them.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    // A finger on the picture is no mouse click (the touch controls send keys instead).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (Web_WantsSoftwareRenderer()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    // Controllers come through the Gamepad API.
    if (!SdlKit_StartSdl()) {
        return false;
    }
    SdlKit_Window = SDL_CreateWindow("Kelmo", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, Kit_PictureWidth,
                                     Kit_PictureHeight, SDL_WINDOW_SHOWN);
    if (SdlKit_Window == nullptr) {
        return SdlKit_Fail("cannot use the canvas");
    }
    // No vsync: the browser's frame callback paces, and SDL cannot set a swap interval
    // before the main loop exists. WebGL when the browser has it, else SDL's software
    // renderer (which the page can also ask for).
    bool vsync = false;
    if (!SdlKit_StartRenderer(false, &vsync)) {
        return false;
    }
    SdlDraws_Start(false);
    PageCanvas_Start(SdlKit_Window, SdlKit_Renderer);
    return true;
}

// The canvas keeps what was last drawn on it until it is drawn again: a picture that did
// not change is neither drawn nor presented.
void Present()
{
    if (SdlDraws_End(false)) {
        SDL_RenderPresent(SdlKit_Renderer);
        ++presents;
    }
}

void EndGame(bool stopped)
{
    emscripten_cancel_main_loop();
    running = false;
    endProgram();
    Web_Ended(stopped ? 1 : 0);
}

// The browser's frame callback.
void Frame()
{
    // M, [ ] or the pad's chords, taken by the last callback's passes, shown on the page.
    WebSound_Tell();
    SDL_Event event;
    if (!Web_GameHasFocus()) {
        if (gameFocused) {
            gameFocused = false;
            SdlInput_FocusLost();
            SdlAudio_SetStill(true);
            PassClock_Stop(passClock);
        }
        // Controllers come and go meanwhile; keys cannot arrive without focus.
        while (SDL_PollEvent(&event)) {
            HandleEvent(event);
        }
        return;
    }
    if (!gameFocused) {
        gameFocused = true;
        SdlInput_FocusGained();
    }
    // Every frame, not only when focus comes back: the page may have stilled the sound
    // itself (kelmo_sound_still) while this callback did not run. Unchanged, it orders nothing.
    SdlAudio_SetStill(false);
    const int due = PassClock_Due(passClock, emscripten_get_now());
    // The backing store the page asks for, just before it is drawn in whole: a paused
    // game keeps its last picture, scaled by the browser, until it runs again.
    if (due > 0) {
        PageCanvas_Follow(SdlKit_Window, SdlKit_Renderer);
        if (PageCanvas_Remade()) {
            SdlDraws_Stale();
        }
    }
    for (int i = 0; i < due; ++i) {
        if (!runPass()) {
            EndGame(false);
            return;
        }
        ++framesRun;
    }
    // Only the last pass's picture can be seen: the browser shows the canvas once the
    // callback returns.
    if (due > 0) {
        Present();
        PageView_Tell(Kelmo_View());
    }
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE unsigned kelmo_frames()
{
    return framesRun;
}

extern "C" EMSCRIPTEN_KEEPALIVE unsigned kelmo_presents()
{
    return presents;
}

int Kit_Start()
{
    if (started) {
        return 0;
    }
    started = true;
    SdlKit_Closed = false;
    gameFocused = false;
    PassClock_Stop(passClock);
    if (!StartCanvas()) {
        Kit_End();
        return -1;
    }
    SdlKit_SeedRandomFromClock();
    SdlAudio_Start(WebSound_KeptMuted(), &WebSound_Player, WebSound_KeptVolume());
    return 0;
}

void Kit_End()
{
    SdlAudio_End();
    SdlKit_End();
    started = false;
}

int Kit_Pump()
{
    SdlInput_BeginFrame();
    SdlAudio_Tick();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        HandleEvent(event);
    }
    return SdlKit_Closed ? -1 : 0;
}

int Kit_Present()
{
    // What the previous pass drew was presented at the end of its callback, or, a pass
    // before the last of a callback, is never seen.
    SdlDraws_PassEnded();
    return SdlKit_Closed || SdlKit_Renderer == nullptr ? -1 : 0;
}

int WebKit_Run(int (*start)(), bool (*pass)(), void (*end)())
{
    if (running) {
        return -1;
    }
    runPass = pass;
    endProgram = end;
    if (start() == -1) {
        Web_Failed();
        return -1;
    }
    running = true;
    // 0 frames a second: the browser's display frame callback. The call returns at once
    // (no simulated infinite loop) and the runtime stays alive for the callbacks.
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}

void WebKit_Stop()
{
    if (running) {
        EndGame(true);
    }
}

bool WebKit_Running()
{
    return running;
}
