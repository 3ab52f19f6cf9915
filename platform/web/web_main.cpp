// Program entry of the web build: a browser drives the frame loop itself, one pass at a
// time (platform/web/web_kit.h). A run of the page plays the game, recorded (web_play.h),
// or watches a replay (web_watch.h). The page says which comes first (a replay when its
// address holds one), and may stop one run and start another: a replay from its list or a
// file after a game, a game after a replay.
#include <SDL.h>

#include "platform/web/web_kit.h"
#include "platform/web/web_play.h"
#include "platform/web/web_watch.h"

#include <emscripten.h>

// The page's first run: 0 a game; 1 the replay of a link, 2 of a file, both in the
// page's bytes (page_bytes.h).
EM_JS(int, Web_FirstRun, (), {
    var first = Module['kelmoFirstRun'];
    return first === 'link' ? 1 : first === 'file' ? 2 : 0;
});

// A game, recorded: 0, or -1 when it cannot start (a run under way, or the kit).
extern "C" EMSCRIPTEN_KEEPALIVE int kelmo_play()
{
    return WebKit_Run(WebPlay_Start, WebPlay_Pass, WebPlay_End);
}

// The replay in the page's bytes, a link's text when `link`: 0; 2 when the codec refuses it
// (the page is told its line); -1 when it cannot start.
extern "C" EMSCRIPTEN_KEEPALIVE int kelmo_watch(int link)
{
    if (WebKit_Running()) {
        return -1;
    }
    if (!WebWatch_Load(link != 0)) {
        return 2;
    }
    return WebKit_Run(WebWatch_Start, WebWatch_Pass, WebWatch_End);
}

// Ends the run under way (a game is kept as its replay), so the page can start another.
extern "C" EMSCRIPTEN_KEEPALIVE void kelmo_stop()
{
    WebKit_Stop();
}

int main(int, char*[])
{
    const int first = Web_FirstRun();
    if (first == 0) {
        return kelmo_play();
    }
    // A replay the codec refuses starts nothing: the page shows its line and offers a game.
    const int watched = kelmo_watch(first == 1 ? 1 : 0);
    return watched == 2 ? 0 : watched;
}
