// What of the picture the page shows: the game says what play needs in view (Kelmo_View),
// and the page is told whenever that changes (Module.onKelmoView, fit.js). On a phone the
// page then shows only that part, larger; elsewhere it shows the whole picture.
#pragma once

#include "platform/kit_game.h"

// Tells the page the view after a frame, when it is not the one the page was told last.
void PageView_Tell(const KelmoView& view);
