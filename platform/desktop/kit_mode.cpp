/*
 * Keeps one mode for the whole process, Play until another is set.
 */
#include "platform/desktop/kit_mode.h"

namespace {
KitMode current = KitMode::Play;
}

void KitMode_Set(KitMode mode)
{
    current = mode;
}

KitMode KitMode_Get()
{
    return current;
}
