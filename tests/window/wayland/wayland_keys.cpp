// Types keys into a wlroots compositor through one virtual keyboard whose keymap is made
// from named rules and a named layout, as a real keyboard's is. (wtype sends a keymap
// without a layout name, a case SDL 2.26's Wayland keyboard code mishandles.)
//
// Usage: wayland_keys LAYOUT STEP...
//   a key name (Left Right Up Down Escape F11 Return z x) taps that key;
//   +NAME holds it down, -NAME lets it go;
//   sleep:MS waits; layout:NAME sends a new keymap with that layout (a layout switch).
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Both are filled in by Global during the first roundtrip in main; one that is still null after it
// was not offered by the compositor.
wl_seat* seat = nullptr;
zwp_virtual_keyboard_manager_v1* manager = nullptr;

// Runs once for each global the compositor announces. The first seat wins and later ones are
// ignored. Both are bound at version 1.
void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat == nullptr) {
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
}

// libwayland aborts on an event whose listener entry is null, so removal needs a function even
// though nothing is done about it.
void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener RegistryListener = {Global, GlobalRemove};

struct Key {
    const char* name;
    // The key request takes evdev codes, which are 8 lower than the keycodes in an XKB keymap:
    // Escape is 1 here and 9 there.
    uint32_t code; // evdev
};
constexpr Key Keys[] = {
    {"Escape", 1}, {"Return", 28}, {"z", 44}, {"x", 45}, {"F11", 87},
    {"Up", 103},   {"Left", 105},  {"Right", 106}, {"Down", 108},
};

int CodeOf(const char* name)
{
    for (const Key& key : Keys) {
        if (std::strcmp(key.name, name) == 0) {
            return static_cast<int>(key.code);
        }
    }
    return -1;
}

// Time stamps for the key events: 12 s and 345678901 ns give 12345. The cast wraps after about 49
// days, which does no harm to a stamp with no fixed starting point.
uint32_t Milliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Compiles the keymap, writes it out as text into an anonymous memory file and passes the
// descriptor to the compositor. On false a message has been printed and no keymap was sent.
bool SendKeymap(zwp_virtual_keyboard_v1* keyboard, xkb_context* context, const char* layout)
{
    const xkb_rule_names names = {"evdev", "pc105", layout, "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr) {
        std::fprintf(stderr, "wayland_keys: no keymap for layout '%s'\n", layout);
        return false;
    }
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    xkb_keymap_unref(keymap);
    // The terminating NUL is part of the size, as the XKB text format is sent as a NUL-terminated
    // string.
    const size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size);
    // The string from xkbcommon belongs to the caller and is released on both paths, before the
    // result of the write is looked at.
    std::free(text);
    if (!written) {
        std::perror("wayland_keys: keymap");
        return false;
    }
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<uint32_t>(size));
    // libwayland duplicates the descriptor when it queues the request, so this copy can be closed
    // at once.
    close(fd);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: wayland_keys LAYOUT STEP...\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wayland_keys: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, nullptr);
    // Blocks until the compositor has answered, by which time the globals have been announced and
    // Global has run for them.
    wl_display_roundtrip(display);
    if (seat == nullptr || manager == nullptr) {
        std::fprintf(stderr, "wayland_keys: the compositor offers no seat or no virtual keyboard\n");
        return 1;
    }
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
    // A keymap has to be sent before the first key: the protocol makes a key request without one
    // an error.
    if (context == nullptr || !SendKeymap(keyboard, context, argv[1])) {
        return 1;
    }
    wl_display_roundtrip(display);
    for (int i = 2; i < argc; ++i) {
        const char* step = argv[i];
        if (std::strncmp(step, "sleep:", 6) == 0) {
            // usleep counts in microseconds, so sleep:250 becomes 250000.
            usleep(static_cast<useconds_t>(std::atoi(step + 6)) * 1000);
            continue;
        }
        if (std::strncmp(step, "layout:", 7) == 0) {
            if (!SendKeymap(keyboard, context, step + 7)) {
                return 1;
            }
            // The new layout has reached the compositor before the next step types anything.
            wl_display_roundtrip(display);
            continue;
        }
        // A plain name sets both flags and is a tap. "+Left" leaves release false and "-Left"
        // leaves press false, so a key can stay down over several steps.
        const bool press = step[0] != '-';
        const bool release = step[0] != '+';
        const int code = CodeOf(step[0] == '+' || step[0] == '-' ? step + 1 : step);
        if (code < 0) {
            std::fprintf(stderr, "wayland_keys: unknown step '%s'\n", step);
            return 2;
        }
        if (press) {
            zwp_virtual_keyboard_v1_key(keyboard, Milliseconds(), static_cast<uint32_t>(code), WL_KEYBOARD_KEY_STATE_PRESSED);
            wl_display_roundtrip(display);
        }
        if (press && release) {
            // A tap holds the key for 50 ms, so that a program which samples the keyboard once per
            // frame can see it down.
            usleep(50000);
        }
        if (release) {
            zwp_virtual_keyboard_v1_key(keyboard, Milliseconds(), static_cast<uint32_t>(code), WL_KEYBOARD_KEY_STATE_RELEASED);
            wl_display_roundtrip(display);
        }
    }
    zwp_virtual_keyboard_v1_destroy(keyboard);
    // Waits until the compositor has handled the destroy request, before the connection is torn
    // down.
    wl_display_roundtrip(display);
    xkb_context_unref(context);
    // Everything let go, so that a sanitizer build reports no leak of its own.
    zwp_virtual_keyboard_manager_v1_destroy(manager);
    wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
