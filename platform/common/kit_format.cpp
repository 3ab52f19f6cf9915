#include "platform/kit.h"

#include <cstdarg>
#include <cstdio>

void Kit_DrawFormat(int x, int y, int color, const char* format, ...)
{
    // One static buffer: formatting a frame's texts must not touch the heap.
    static char text[Kit_FormatLimit + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Kit_DrawText(x, y, color, text);
}
