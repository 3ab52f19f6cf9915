#include "platform/sdl/image_decode.h"

#include <SDL_image.h>
#include <cstdint>
#include <cstring>

namespace {

std::uint32_t BigEndian32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint32_t LittleEndian32(const unsigned char* p)
{
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

unsigned LittleEndian16(const unsigned char* p)
{
    return unsigned(p[1]) << 8 | p[0];
}

constexpr ImageHeader Refused{ImageFormat::Unknown, 0, 0};

// 8 bits a channel at most: a 16-bit picture doubles what the decoder holds for nothing
// the screen can show.
bool PngDepthFits(unsigned colorType, unsigned depth)
{
    switch (colorType) {
    case 0: // grey
    case 3: // palette
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: // RGB
    case 4: // grey and alpha
    case 6: // RGBA
        return depth == 8;
    default:
        return false;
    }
}

// Every chunk must lie whole inside the file, up to IEND or the end of the file. The
// decoders trust a chunk's declared length: stb_image allocates it before reading, and
// SDL_image's reader for libpng does not stop at the end of the data, so libpng would
// checksum gigabytes that are not there. An empty IDAT chunk holds nothing and sends
// stb_image into arithmetic on a buffer it has not allocated yet.
bool PngChunksFit(const unsigned char* data, std::size_t length)
{
    std::size_t at = 8;
    while (at < length) {
        if (length - at < 12) {
            return false;
        }
        const std::uint32_t size = BigEndian32(data + at);
        if (size > length - at - 12) {
            return false;
        }
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) {
            return true;
        }
        if (size == 0 && std::memcmp(data + at + 4, "IDAT", 4) == 0) {
            return false;
        }
        at += 12 + std::size_t(size);
    }
    return true;
}

ImageHeader PngHeader(const unsigned char* head, std::size_t length)
{
    static const unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, then the IHDR chunk: length 13, type, width, height, depth, colour type,
    // compression, filter, interlace.
    if (length < 29 || std::memcmp(head, Signature, 8) != 0 || BigEndian32(head + 8) != 13
        || std::memcmp(head + 12, "IHDR", 4) != 0) {
        return Refused;
    }
    const std::uint32_t width = BigEndian32(head + 16);
    const std::uint32_t height = BigEndian32(head + 20);
    if (!PngDepthFits(head[25], head[24]) || head[26] != 0 || head[27] != 0 || head[28] > 1
        || !PngChunksFit(head, length)) {
        return Refused;
    }
    return ImageHeader{ImageFormat::Png, static_cast<long>(width), static_cast<long>(height)};
}

bool BmpDepthFits(unsigned depth, std::uint32_t compression)
{
    switch (compression) {
    case 0: // plain
        return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
    case 1: // run-length, 8 bits
        return depth == 8;
    case 2: // run-length, 4 bits
        return depth == 4;
    case 3: // bit fields
        return depth == 16 || depth == 32;
    default: // JPEG or PNG inside, or unknown
        return false;
    }
}

ImageHeader BmpHeader(const unsigned char* head, std::size_t length)
{
    // File header of 14 bytes, then the info header, which starts with its own size.
    if (length < 26 || head[0] != 'B' || head[1] != 'M') {
        return Refused;
    }
    const std::uint32_t infoSize = LittleEndian32(head + 14);
    if (infoSize == 12) {
        const unsigned depth = LittleEndian16(head + 24);
        if (LittleEndian16(head + 22) != 1 || !BmpDepthFits(depth, 0) || depth == 16 || depth == 32) {
            return Refused;
        }
        return ImageHeader{ImageFormat::Bmp, long(LittleEndian16(head + 18)), long(LittleEndian16(head + 20))};
    }
    if (infoSize < 40 || infoSize > 124 || length < 34) {
        return Refused;
    }
    const long width = static_cast<std::int32_t>(LittleEndian32(head + 18));
    // A negative height marks rows stored top-down; the smallest int32 has no positive twin.
    long height = static_cast<std::int32_t>(LittleEndian32(head + 22));
    height = height < 0 ? -height : height;
    if (LittleEndian16(head + 26) != 1 || !BmpDepthFits(LittleEndian16(head + 28), LittleEndian32(head + 30))) {
        return Refused;
    }
    return ImageHeader{ImageFormat::Bmp, width, height};
}

} // namespace

ImageHeader ImageDecode_ReadHeader(const unsigned char* data, std::size_t length)
{
    ImageHeader header = PngHeader(data, length);
    if (header.format == ImageFormat::Unknown) {
        header = BmpHeader(data, length);
    }
    if (header.width < 1 || header.height < 1 || header.width > ImageDecode_MaxWidth
        || header.height > ImageDecode_MaxHeight || header.width * header.height > ImageDecode_MaxPixels) {
        return Refused;
    }
    return header;
}

SDL_Surface* ImageDecode_FromMemory(const unsigned char* data, std::size_t length)
{
    if (length > ImageDecode_MaxFileBytes) {
        return nullptr;
    }
    const ImageHeader header = ImageDecode_ReadHeader(data, length);
    if (header.format == ImageFormat::Unknown) {
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(length));
    if (source == nullptr) {
        return nullptr;
    }
    SDL_Surface* surface = IMG_LoadTyped_RW(source, 1, header.format == ImageFormat::Png ? "PNG" : "BMP");
    if (surface != nullptr && (surface->w != header.width || surface->h != header.height)) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}
