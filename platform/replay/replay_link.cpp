/*
 * Packs a replay's bytes into link characters, three bytes to four, and unpacks them again.
 * Reading finds the marker, then collects six bits a character and hands on a byte whenever eight
 * are there. Standard input is first sorted by its opening bytes: a replay file is copied as it
 * is, and anything else is trimmed and read as a link. Failures leave the output empty and one
 * line in the error.
 */
#include "platform/replay/replay_link.h"

#include <cstring>

namespace {

const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
const char Marker[] = "#r=";
constexpr std::size_t MarkerLength = sizeof Marker - 1;

int Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-')
        return 62;
    if (c == '_')
        return 63;
    return -1;
}

} // namespace

std::string ReplayLink_Make(const std::uint8_t* bytes, std::size_t size)
{
    std::string link(Marker);
    // Rounded up to whole characters: 4 bytes make (16 + 2) / 3 = 6.
    link.reserve(MarkerLength + (size * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        // "KEL" is 0x4B454C, which splits into 18, 52, 21 and 12 and comes out as "S0VM".
        const std::uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            link.push_back(Alphabet[group >> shift & 63]);
    }
    // One byte over makes two characters with four spare bits, two bytes make three with two; the
    // spare bits are zero, and ReplayLink_Read insists on that.
    if (size - i == 1) {
        link.push_back(Alphabet[bytes[i] >> 2]);
        link.push_back(Alphabet[(bytes[i] & 3) << 4]);
    } else if (size - i == 2) {
        const std::uint32_t group = bytes[i] << 8 | bytes[i + 1];
        link.push_back(Alphabet[group >> 10]);
        link.push_back(Alphabet[group >> 4 & 63]);
        link.push_back(Alphabet[(group & 15) << 2]);
    }
    return link;
}

bool ReplayLink_Read(const char* link, std::size_t length, std::vector<std::uint8_t>& bytes, ReplayError& error)
{
    bytes.clear();
    std::size_t start = 0;
    // The first marker counts. Adding to start, instead of subtracting from length, keeps a link
    // shorter than the marker from wrapping round.
    while (start + MarkerLength <= length && std::memcmp(link + start, Marker, MarkerLength) != 0)
        ++start;
    if (start + MarkerLength > length) {
        ReplayError_Set(error, "link: no replay in it (no \"#r=\")");
        return false;
    }
    start += MarkerLength;
    const std::size_t count = length - start;
    if (count > ReplayLink_MaxCharacters) {
        ReplayError_Set(error, "link is over %s characters", ReplayError_Count(ReplayLink_MaxCharacters).text);
        return false;
    }
    // Counted from 1, in the whole link as given.
    auto notBase64 = [&](std::size_t at) {
        ReplayError_Set(error, "link: not base64url at character %s", ReplayError_Count(start + at + 1).text);
        bytes.clear();
        return false;
    };
    // No whole number of bytes comes out: the link was cut.
    if (count % 4 == 1) {
        ReplayError_Set(error, "link: cut short after character %s", ReplayError_Count(length).text);
        return false;
    }
    bytes.reserve(count * 3 / 4);
    std::uint32_t group = 0;
    int bits = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int value = Value(static_cast<unsigned char>(link[start + i]));
        if (value < 0)
            return notBase64(i);
        // Between 0 and 6 bits carry over from one character to the next, so group never holds
        // more than 12.
        group = group << 6 | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(group >> bits));
            group &= (1u << bits) - 1;
        }
    }
    // The last character's spare bits are zero in a link this codec made.
    if (group != 0)
        return notBase64(count - 1);
    return true;
}

bool ReplayLink_FromInput(const std::vector<std::uint8_t>& input, std::vector<std::uint8_t>& bytes,
                          ReplayError& error)
{
    static const std::uint8_t Magic[] = {'K', 'E', 'L', 'R'};
    if (input.size() >= sizeof Magic && std::memcmp(input.data(), Magic, sizeof Magic) == 0) {
        bytes = input;
        return true;
    }
    auto blank = [](std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t from = 0;
    std::size_t to = input.size();
    while (from < to && blank(input[from]))
        ++from;
    // Blanks inside are left for ReplayLink_Read, which refuses them after the marker.
    while (to > from && blank(input[to - 1]))
        --to;
    if (from == to) {
        ReplayError_Set(error, "empty: a replay file or a link goes there");
        bytes.clear();
        return false;
    }
    return ReplayLink_Read(reinterpret_cast<const char*>(input.data() + from), to - from, bytes, error);
}
