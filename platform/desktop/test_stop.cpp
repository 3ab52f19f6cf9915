/*
 * Counts the passes of the one point the environment names and raises SIGSTOP on the chosen pass;
 * on Windows the call does nothing.
 */
#include "platform/desktop/test_stop.h"

#if defined(KELMO_TEST_STOPS) && !defined(_WIN32)
#include <csignal>
#include <cstdlib>
#include <cstring>

void TestStop_At(const char* point)
{
    static const char* asked = std::getenv("KELMO_TEST_STOP");
    static long passed = 0;
    if (asked == nullptr) {
        return;
    }
    const std::size_t length = std::strlen(point);
    // With "journal-temporary" asked, the point "journal" matches as a prefix but is turned away
    // at the '-'.
    if (std::strncmp(asked, point, length) != 0 || (asked[length] != '\0' && asked[length] != ':')) {
        return;
    }
    const long times = asked[length] == ':' ? std::strtol(asked + length + 1, nullptr, 10) : 1;
    if (++passed == times) {
        std::raise(SIGSTOP);
    }
}
#elif defined(KELMO_TEST_STOPS)
void TestStop_At(const char*) {}
#endif
