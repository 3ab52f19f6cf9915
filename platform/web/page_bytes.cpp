/*
 * Measures the page's array, sizes the vector to fit, then copies straight into the program's
 * heap.
 */
#include "platform/web/page_bytes.h"

#include <emscripten.h>

EM_JS(double, Web_BytesSize, (), {
    var bytes = Module['kelmoBytes'];
    return bytes instanceof Uint8Array ? bytes.length : 0;
});

EM_JS(void, Web_BytesCopy, (unsigned char* to, unsigned size), {
    HEAPU8.set(Module['kelmoBytes'].subarray(0, size), to);
});

void PageBytes_Take(std::vector<std::uint8_t>& bytes, std::size_t cap)
{
    const double size = Web_BytesSize();
    bytes.resize(size < static_cast<double>(cap) ? static_cast<std::size_t>(size) : cap);
    // Size 0 may mean no Uint8Array was set, where calling subarray could throw.
    if (!bytes.empty()) {
        Web_BytesCopy(bytes.data(), static_cast<unsigned>(bytes.size()));
    }
}
