#include "platform/sdl/watch_keys.h"

namespace {

// More keys than a person presses between two frames; any beyond are dropped.
constexpr int Capacity = 16;
WatchKey pressed[Capacity];
int count = 0;

// By the character the key types, not its place: '+' is wherever the layout has it.
bool KeyOf(const SDL_KeyboardEvent& key, WatchKey& what)
{
    switch (key.keysym.sym) {
    case SDLK_SPACE:
        what = WatchKey::Pause;
        return true;
    case SDLK_PERIOD:
    case SDLK_KP_PERIOD:
        what = WatchKey::Step;
        return true;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
        what = WatchKey::Faster;
        return true;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        what = WatchKey::Slower;
        return true;
    case SDLK_HOME:
        what = WatchKey::Home;
        return true;
    case SDLK_END:
        what = WatchKey::End;
        return true;
    default:
        return false;
    }
}

} // namespace

void WatchKeys_HandleEvent(const SDL_Event& event)
{
    WatchKey what;
    if (event.type != SDL_KEYDOWN || !KeyOf(event.key, what)) {
        return;
    }
    // A held key repeats only to step frame by frame.
    if (event.key.repeat != 0 && what != WatchKey::Step) {
        return;
    }
    if (count < Capacity) {
        pressed[count++] = what;
    }
}

int WatchKeys_Take(WatchKey* keys, int capacity)
{
    const int taken = count < capacity ? count : capacity;
    for (int i = 0; i < taken; ++i) {
        keys[i] = pressed[i];
    }
    count = 0;
    return taken;
}
