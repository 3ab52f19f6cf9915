// The browser's frame loop, for the program entry of the web build.
#pragma once

// Runs start once, then pass from the browser's frame callback as the wall clock makes
// passes due, until a pass returns false; then end, and the page is told the game ended.
// Returns at once (the browser goes on calling back): 0, or -1 when start failed or a run
// is already under way. Once a run has ended, another may start (the page's next game, or
// a replay watched).
int WebKit_Run(int (*start)(), bool (*pass)(), void (*end)());
// Ends the run under way at once, as a pass returning false would; the page is told it was
// asked for.
void WebKit_Stop();
bool WebKit_Running();

// Game frames run so far; the page reads it as Module._kelmo_frames().
extern "C" unsigned kelmo_frames();
