// Linked into every program of a sanitizer build (-DKELMO_SANITIZE=ON): the sanitizers read
// these before the environment, so a test binary started by hand runs exactly as under CTest,
// with nothing to export. ASAN_OPTIONS and UBSAN_OPTIONS still override them.

#if defined(__linux__)
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#endif

extern "C" {

const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=1";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// Leaks that belong to a system library, one line each, with where they come from.
//
// libdbus-1 (1.14): when DISPLAY is set and DBUS_SESSION_BUS_ADDRESS is not, SDL_Init's D-Bus
// helpers make libdbus look for the session bus through X11 autolaunch; when that fails (no
// dbus-launch, no bus), libdbus drops the buffer it read the launcher's answer into
// (_dbus_read, 1032 bytes). No block of ours is ever allocated by libdbus.
//
// Mesa's DRI driver (swrast_dri.so and its kin, 22.3): the GL driver keeps a couple of
// blocks (240 bytes) for the process's life. Mesa unloads the driver when the window's GL
// context goes, and a block of a module gone is reported from "<unknown module>", which no
// line here could name: so the driver stays loaded (dlclose, below) and is named.
const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:_dri.so\n";
}

#if defined(__linux__)
// Every dlclose of the program comes here first (SDL and the GL libraries it loads all
// resolve it to the program's own). A DRI driver is left loaded until the process ends, so
// that the leak report can still say whose its blocks are; anything else is closed.
int dlclose(void* handle)
{
    using Close = int (*)(void*);
    static const Close close = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr
        && std::strstr(map->l_name, "_dri.so") != nullptr) {
        return 0;
    }
    return close(handle);
}
#endif

} // extern "C"
