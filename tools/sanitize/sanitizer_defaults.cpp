// Linked into every program of a sanitizer build (-DKELMO_SANITIZE=ON): the sanitizers read
// these before the environment, so a test binary started by hand runs exactly as under CTest,
// with nothing to export. ASAN_OPTIONS and UBSAN_OPTIONS still override them.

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
const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

} // extern "C"
