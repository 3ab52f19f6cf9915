/*
 * Forwards a view to the page's handler when it differs from the last.
 */
#include "platform/web/page_view.h"

#include <emscripten.h>

EM_JS(void, PageView_Send, (int scene, int x, int y, int width, int height, int over), {
    if (typeof Module['onKelmoView'] === 'function') Module['onKelmoView'](scene, x, y, width, height, over !== 0);
});

namespace {

// Lets the first view through even if it equals the value last starts with, which was never sent.
bool told = false;
KelmoView last{};

} // namespace

void PageView_Tell(const KelmoView& view)
{
    if (told && view.scene == last.scene && view.x == last.x && view.y == last.y && view.width == last.width
        && view.height == last.height && view.over == last.over) {
        return;
    }
    told = true;
    last = view;
    PageView_Send(view.scene, view.x, view.y, view.width, view.height, view.over ? 1 : 0);
}
