#include "platform/desktop/sound_setting.h"

#include "platform/common/shown_text.h"
#include "platform/desktop/user_files.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr char FileName[] = "settings.txt";
// Far more than the one line the game writes; anything larger is not ours.
constexpr std::size_t SizeCap = 4096;

UserFolder folder;
bool folderOpen = false;
SoundChoice kept = SoundSetting_Default; // what the file holds, as far as this run knows
bool writeFailed = false; // said once; later changes are not tried again
// Why the folder could not be opened: said at the first change, the first time it matters.
UserFileError openFailed;

bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

// The start of a bad line as a message shows it: printable bytes, others as '?', cut short
// at 32 bytes. `out` holds 36 bytes at least.
void Shown(const unsigned char* from, std::size_t length, char* out, std::size_t size)
{
    const std::size_t n =
        ShownText_Put(out, size, reinterpret_cast<const char*>(from), length, 32, ShownBytes::AsQuestionMarks);
    if (n < length) {
        std::snprintf(out + n, size - n, "...");
    }
}

// `text` (length bytes, no line end) is exactly `word`.
bool Is(const unsigned char* text, std::size_t length, const char* word)
{
    return length == std::strlen(word) && std::memcmp(text, word, length) == 0;
}

} // namespace

bool SoundSetting_Parse(const unsigned char* bytes, std::size_t size, SoundChoice& choice, char* why,
                        std::size_t whySize)
{
    choice = SoundSetting_Default;
    bool said = false;
    bool good = true;
    int line = 0;
    for (std::size_t at = 0; at < size;) {
        ++line;
        std::size_t end = at;
        while (end < size && bytes[end] != '\n') {
            ++end;
        }
        const std::size_t next = end + 1;
        if (end > at && bytes[end - 1] == '\r') {
            --end;
        }
        std::size_t from = at;
        while (from < end && IsBlank(bytes[from])) {
            ++from;
        }
        std::size_t to = end;
        while (to > from && IsBlank(bytes[to - 1])) {
            --to;
        }
        at = next;
        if (from == to || bytes[from] == '#') {
            continue;
        }
        const unsigned char* equals = static_cast<const unsigned char*>(std::memchr(bytes + from, '=', to - from));
        std::size_t nameEnd = equals != nullptr ? static_cast<std::size_t>(equals - bytes) : to;
        std::size_t valueFrom = nameEnd + 1;
        while (nameEnd > from && IsBlank(bytes[nameEnd - 1])) {
            --nameEnd;
        }
        while (valueFrom < to && IsBlank(bytes[valueFrom])) {
            ++valueFrom;
        }
        const unsigned char* value = bytes + valueFrom;
        const std::size_t length = valueFrom < to ? to - valueFrom : 0;
        const bool sound = equals != nullptr && Is(bytes + from, nameEnd - from, "sound");
        const bool volume = equals != nullptr && Is(bytes + from, nameEnd - from, "volume");
        const char* wanted = "sound=on or sound=off";
        bool taken = false;
        if (sound && (Is(value, length, "on") || Is(value, length, "off"))) {
            choice.muted = Is(value, length, "off");
            taken = true;
        } else if (volume) {
            wanted = "volume=0 to volume=10";
            // One or two digits, no sign: a number from outside read without a library's
            // idea of what it may hold.
            int n = 0;
            taken = length >= 1 && length <= 2;
            for (std::size_t i = 0; taken && i < length; ++i) {
                taken = value[i] >= '0' && value[i] <= '9';
                n = n * 10 + (value[i] - '0');
            }
            taken = taken && n <= SoundSetting_VolumeSteps;
            if (taken) {
                choice.volume = n;
            }
        }
        if (taken) {
            said = true;
        } else if (good) {
            char shown[40];
            Shown(bytes + from, to - from, shown, sizeof shown);
            std::snprintf(why, whySize, "line %d is \"%s\", not %s", line, shown, wanted);
            good = false;
        }
    }
    if (!said && good) {
        std::snprintf(why, whySize, "no sound=on or sound=off in it");
        return false;
    }
    return good;
}

SoundChoice SoundSetting_Start()
{
    SoundSetting_End();
    kept = SoundSetting_Default;
    writeFailed = false;
    openFailed = UserFileError{};
    UserFileError error;
    if (!UserFiles_Open(folder, UserPlace::Settings, nullptr, openFailed)) {
        return kept;
    }
    folderOpen = true;
    UserFiles_RemoveLeftovers(folder);
    std::vector<unsigned char> bytes;
    if (!UserFiles_Read(folder, FileName, SizeCap, bytes, error)) {
        if (!error.missing) {
            std::fprintf(stderr, "kelmo: %s; the sound setting there is ignored\n", error.text);
        }
        return kept;
    }
    char why[128];
    SoundChoice choice = SoundSetting_Default;
    if (!SoundSetting_Parse(bytes.data(), bytes.size(), choice, why, sizeof why)) {
        // A bad line is named and left out; with no key at all the whole file is.
        std::fprintf(stderr, "kelmo: %s/%s: %s; %s\n", folder.path, FileName, why,
                     std::strncmp(why, "line ", 5) == 0 ? "that line is ignored" : "the sound setting there is ignored");
    }
    kept = choice;
    return choice;
}

void SoundSetting_StartedAs(SoundChoice choice)
{
    kept = choice;
}

void SoundSetting_Follow(SoundChoice choice)
{
    if ((choice.muted == kept.muted && choice.volume == kept.volume) || writeFailed) {
        return;
    }
    kept = choice;
    if (!folderOpen) {
        std::fprintf(stderr, "kelmo: the sound setting is not kept: %s\n", openFailed.text);
        writeFailed = true;
        return;
    }
    char text[40];
    const int length = std::snprintf(text, sizeof text, "sound=%s\nvolume=%d\n", choice.muted ? "off" : "on",
                                     choice.volume);
    UserFileError error;
    if (UserFiles_Write(folder, FileName, text, static_cast<std::size_t>(length), true, error) != UserWrite::Done) {
        std::fprintf(stderr, "kelmo: the sound setting is not kept: %s\n", error.text);
        writeFailed = true;
    }
}

void SoundSetting_End()
{
    if (folderOpen) {
        UserFiles_Close(folder);
    }
    folderOpen = false;
}
