// Playing in the page: the game, recorded from its first frame to its last (web_recorder.h).
// The kit's start, pass and end for WebKit_Run.
#pragma once

int WebPlay_Start();
bool WebPlay_Pass();
void WebPlay_End();
