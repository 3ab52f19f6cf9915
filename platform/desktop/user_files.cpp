#include "platform/desktop/user_files.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void UserFiles_Say(UserFileError& error, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(error.text, sizeof error.text, format, args);
    va_end(args);
}

bool UserFiles_Listed(const char* name, const char* suffix)
{
    const std::size_t length = std::strlen(name);
    const std::size_t tail = std::strlen(suffix);
    return name[0] != '.' && length > tail && std::strcmp(name + length - tail, suffix) == 0;
}
