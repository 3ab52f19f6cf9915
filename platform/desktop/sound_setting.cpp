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
bool kept = false;       // what the file holds, as far as this run knows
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

bool SoundSetting_Parse(const unsigned char* bytes, std::size_t size, bool& muted, char* why, std::size_t whySize)
{
    bool said = false;
    bool value = false;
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
        const bool sound = equals != nullptr && Is(bytes + from, nameEnd - from, "sound");
        if (sound && Is(bytes + valueFrom, to - valueFrom, "on")) {
            value = false;
        } else if (sound && Is(bytes + valueFrom, to - valueFrom, "off")) {
            value = true;
        } else {
            char shown[40];
            Shown(bytes + from, to - from, shown, sizeof shown);
            std::snprintf(why, whySize, "line %d is \"%s\", not sound=on or sound=off", line, shown);
            return false;
        }
        said = true;
    }
    if (!said) {
        std::snprintf(why, whySize, "no sound=on or sound=off in it");
        return false;
    }
    muted = value;
    return true;
}

bool SoundSetting_Start()
{
    SoundSetting_End();
    kept = false;
    writeFailed = false;
    openFailed = UserFileError{};
    UserFileError error;
    if (!UserFiles_Open(folder, UserPlace::Settings, nullptr, openFailed)) {
        return false;
    }
    folderOpen = true;
    UserFiles_RemoveLeftovers(folder);
    std::vector<unsigned char> bytes;
    if (!UserFiles_Read(folder, FileName, SizeCap, bytes, error)) {
        if (!error.missing) {
            std::fprintf(stderr, "kelmo: %s; the sound setting there is ignored\n", error.text);
        }
        return false;
    }
    char why[128];
    bool muted = false;
    if (!SoundSetting_Parse(bytes.data(), bytes.size(), muted, why, sizeof why)) {
        std::fprintf(stderr, "kelmo: %s/%s: %s; the sound setting there is ignored\n", folder.path, FileName, why);
        return false;
    }
    kept = muted;
    return muted;
}

void SoundSetting_StartedAs(bool muted)
{
    kept = muted;
}

void SoundSetting_Follow(bool muted)
{
    if (muted == kept || writeFailed) {
        return;
    }
    kept = muted;
    if (!folderOpen) {
        std::fprintf(stderr, "kelmo: the sound setting is not kept: %s\n", openFailed.text);
        writeFailed = true;
        return;
    }
    const char* text = muted ? "sound=off\n" : "sound=on\n";
    UserFileError error;
    if (UserFiles_Write(folder, FileName, text, std::strlen(text), true, error) != UserWrite::Done) {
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
