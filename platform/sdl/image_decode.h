// Decoding an image file's bytes, after its header has shown it is a BMP or PNG the game
// can afford. Kept apart from the textures so the fuzz targets (tests/fuzz/) run exactly
// this path without a window.
#pragma once

#include "platform/kit.h"

#include <SDL.h>
#include <cstddef>

// The game's largest picture is the 640 x 480 screen. Anything declared larger than twice
// the screen's area, or wider or taller than twice its side, is refused before decoding,
// and so is a file larger than the largest uncompressed picture of that size: together
// they bound what an image file can cost in memory and in start-up time, whatever its
// header says or its data holds (three pictures at the caps add about 14 MB to the game's
// peak memory under Xvfb, and some 40 ms to its start).
constexpr long ImageDecode_MaxWidth = 2 * Kit_PictureWidth;
constexpr long ImageDecode_MaxHeight = 2 * Kit_PictureHeight;
constexpr long ImageDecode_MaxPixels = 2L * Kit_PictureWidth * Kit_PictureHeight;
constexpr std::size_t ImageDecode_MaxFileBytes = ImageDecode_MaxPixels * 4 + 64 * 1024;

enum class ImageFormat { Unknown, Bmp, Png };

struct ImageHeader {
    ImageFormat format;
    long width;
    long height;
};

// Reads the format and the declared size of a whole file held in memory. Unknown for a
// file that is neither, or whose header is malformed or declares what the game does not
// load (16 bits a channel, odd BMP compressions, a size beyond the caps), or a PNG whose
// chunks do not fit in the file.
ImageHeader ImageDecode_ReadHeader(const unsigned char* data, std::size_t length);

// Decodes a whole file held in memory; nullptr for anything unusable. The caller frees the
// surface.
SDL_Surface* ImageDecode_FromMemory(const unsigned char* data, std::size_t length);
