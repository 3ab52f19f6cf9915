// Image loading, good files and bad, and opaque 1:1 drawing.
#include "kit_fixture.h"

#include "platform/kit.h"
#include "platform/sdl/sdl_kit.h"

#include <SDL_image.h>
#include <filesystem>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using ImagesTest = KitTest;

// CRC-32 as PNG defines it, worked bit by bit from the low end. The register starts as all ones
// and is inverted at the end; PutChunk depends on both, since a decoder that checks the sum would
// otherwise reject chunks meant to be well formed.
std::uint32_t Crc32(const unsigned char* data, size_t length)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The mask replaces a branch: a low bit of 1 gives 0 - 1, all ones in unsigned
            // arithmetic, and the polynomial is mixed in; a low bit of 0 gives 0 and leaves just
            // the shift.
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
    }
    return ~crc;
}

// Most significant byte first, the order PNG uses for lengths, sizes and checksums. The shift has
// to be signed, because the loop ends when it drops from 0 to -8.
void PutBig32(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

// Least significant byte first, as BMP headers are laid out: 54 in four bytes becomes 36 00 00 00
// in hex. The count must not exceed 4, the width of the value.
void PutLittle(std::vector<unsigned char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

// Appends one PNG chunk: length, four-letter type, data, checksum. The type must have at least
// four characters, as exactly four are copied.
void PutChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
{
    // The length counts the data alone, while the checksum below covers type and data together;
    // hence the joined copy. For IEND the length is 0 and the sum is taken over the four letters.
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<unsigned char> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBig32(out, Crc32(typed.data(), typed.size()));
}

// A well-formed PNG start that declares a size; no pixel data follows.
std::vector<unsigned char> PngDeclaring(std::uint32_t width, std::uint32_t height)
{
    std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    PutBig32(header, width);
    PutBig32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    // The 13 header bytes make a chunk of 4 + 4 + 13 + 4 = 25 bytes, so after the 8-byte signature
    // the next chunk starts at offset 33. BadFilesGiveMinusOne patches and inserts at fixed
    // offsets that rely on this.
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    PutChunk(png, "IEND", {});
    return png;
}

// A BMP header of a 24-bit image of the given size; no pixel data follows.
std::vector<unsigned char> BmpDeclaring(std::int32_t width, std::int32_t height)
{
    std::vector<unsigned char> bmp{'B', 'M'};
    PutLittle(bmp, 54, 4);
    PutLittle(bmp, 0, 4);
    // Offset of the pixels: a 14-byte file header and a 40-byte info header, 54 in all, which is
    // also where the returned bytes end.
    PutLittle(bmp, 54, 4);
    PutLittle(bmp, 40, 4);
    PutLittle(bmp, static_cast<std::uint32_t>(width), 4);
    // A negative height goes out in two's complement, which BMP reads as rows stored top to
    // bottom; -961 therefore declares 961 rows.
    PutLittle(bmp, static_cast<std::uint32_t>(height), 4);
    PutLittle(bmp, 1, 2);
    PutLittle(bmp, 24, 2);
    for (int i = 0; i < 6; ++i) {
        PutLittle(bmp, 0, 4);
    }
    return bmp;
}

// A surface whose pixel (x, y) comes from colorAt; RGBA, so alpha can be tested too.
SDL_Surface* MakeSurface(int w, int h, std::uint32_t (*colorAt)(int x, int y))
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The pitch is in bytes and may include padding, so it is divided by 4 to step in
            // 32-bit pixels. The caller owns the returned surface; SavePng and SaveBmp free it
            // after writing.
            static_cast<std::uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x] = colorAt(x, y);
        }
    }
    return surface;
}

// The seven tile colours of a strip, and tile k at x = 16k.
const std::uint32_t TileColors[7] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080};
std::uint32_t TileStrip(int x, int)
{
    // Pixel 37 falls in tile 37 / 16 = 2, blue. The remainder keeps the index inside the table for
    // strips wider than 112 pixels.
    return 0xFF000000 | TileColors[x / 16 % 7];
}

// A 4 x 2 picture: top row opaque colours, bottom row the same colours fully or half
// transparent, which the kit must draw as they are.
std::uint32_t SmallPicture(int x, int y)
{
    const std::uint32_t colors[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // In the bottom row the even columns get alpha 0 and the odd ones 0x80. The colour table has
    // four entries, so the picture may not be wider than 4.
    const std::uint32_t alpha = y == 0 ? 0xFF000000 : x % 2 == 0 ? 0x00000000 : 0x80000000;
    return alpha | colors[x];
}

std::uint32_t Noise(int x, int y)
{
    // The unsigned product wraps, and the shift by 8 clears the top byte so that alpha can be set
    // to opaque. Scattered colours compress poorly, which keeps the saved PNG long enough to cut
    // and corrupt.
    return 0xFF000000 | static_cast<std::uint32_t>((x * 7919 + y * 104729) * 2654435761u >> 8);
}

void SavePng(SDL_Surface* surface, const std::string& path)
{
    ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
}

void SaveBmp(SDL_Surface* surface, const std::string& path)
{
    ASSERT_EQ(SDL_SaveBMP(surface, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(surface);
}

TEST_F(ImagesTest, BadFilesGiveMinusOne)
{
    SavePng(MakeSurface(64, 64, Noise), folder.File("good.png"));
    const std::vector<unsigned char> good = ReadFile(folder.File("good.png"));
    // The corruption below runs from byte 60 to 20 before the end; this minimum keeps that range
    // from being empty and the unsigned subtraction from wrapping.
    ASSERT_GT(good.size(), 100u);
    WriteFile(folder.File("truncated.png"), std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2));
    std::vector<unsigned char> corrupt = good;
    for (size_t i = 60; i < corrupt.size() - 20; ++i) {
        // XOR with a nonzero value changes each byte it touches. The signature and the size header
        // lie before byte 60, so the file still begins like a good PNG.
        corrupt[i] ^= 0x5A;
    }
    WriteFile(folder.File("corrupt.png"), corrupt);
    WriteFile(folder.File("empty.png"), {});
    WriteFile(folder.File("huge.png"), PngDeclaring(100000, 100000));
    WriteFile(folder.File("wide.png"), PngDeclaring(0x7FFFFFFF, 1));
    WriteFile(folder.File("zero.png"), PngDeclaring(0, 16));
    WriteFile(folder.File("huge.bmp"), BmpDeclaring(100000, -100000));
    WriteFile(folder.File("negative.bmp"), BmpDeclaring(-16, 16));
    // The size is acceptable here, but the file stops at byte 54, before the first pixel.
    WriteFile(folder.File("headeronly.bmp"), BmpDeclaring(16, 16));
    const std::string text = "this is not a picture\n";
    WriteFile(folder.File("text.bmp"), std::vector<unsigned char>(text.begin(), text.end()));
    WriteFile(folder.File("bm.bmp"), {'B', 'M'});

    // Just past the caps, and a depth the game does not load.
    WriteFile(folder.File("wider.png"), PngDeclaring(1281, 16));
    WriteFile(folder.File("taller.bmp"), BmpDeclaring(16, -961));
    // Neither side is too long by itself: LargestAllowedPictureLoads has a width of 1280 and a
    // height of 960. It is the area that passes 1280 * 480 = 614,400 pixels, by one row.
    WriteFile(folder.File("larger.png"), PngDeclaring(1280, 481));
    std::vector<unsigned char> deep = PngDeclaring(16, 16);
    // Byte 24 is the bit depth: 8 of signature, 4 of length, 4 of type, then 4 each of width and
    // height come before it.
    deep[24] = 16;
    WriteFile(folder.File("deep.png"), deep);
    // A chunk that claims more bytes than the file holds: decoders trust the length.
    std::vector<unsigned char> overlong = PngDeclaring(16, 16);
    const std::vector<unsigned char> claim{0x7f, 0xff, 0xff, 0xf0, 't', 'E', 'X', 't', 'k', 0, 'v'};
    // Offset 33 puts the false chunk between the size header and the image data, so a decoder
    // meets it before any pixels.
    overlong.insert(overlong.begin() + 33, claim.begin(), claim.end());
    WriteFile(folder.File("overlong.png"), overlong);
    // An empty IDAT chunk.
    std::vector<unsigned char> emptyData = PngDeclaring(16, 16);
    const std::vector<unsigned char> empty{0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xaf, 0x06, 0x1e};
    emptyData.insert(emptyData.begin() + 33, empty.begin(), empty.end());
    WriteFile(folder.File("emptydata.png"), emptyData);
    // A good picture padded past the file cap.
    std::vector<unsigned char> padded = good;
    // The added bytes are zeros after a complete picture, so the decoder alone could still
    // succeed; the file's length is what must refuse it.
    padded.resize(3 * 1024 * 1024);
    WriteFile(folder.File("padded.png"), padded);
    // A file written above is tested only if its name is listed here. The first name is
    // deliberately never created.
    std::vector<std::string> names = {"missing.png", "truncated.png", "corrupt.png", "empty.png", "huge.png",
        "wide.png", "zero.png", "huge.bmp", "negative.bmp", "headeronly.bmp", "text.bmp", "bm.bmp", "wider.png",
        "taller.bmp", "larger.png", "deep.png", "overlong.png", "emptydata.png", "padded.png"};
#ifndef _WIN32
    // Not regular files: each fails at once, a FIFO with no writer included.
    ASSERT_EQ(mkfifo(folder.File("fifo.png").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.File("folder.png").c_str(), 0700), 0);
    // The link points to itself, so resolving it never reaches a file.
    ASSERT_EQ(symlink("loop.png", folder.File("loop.png").c_str()), 0);
    names.insert(names.end(), {"fifo.png", "folder.png", "loop.png"});
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A header declaring an absurd size must be refused before the decoder asks for
        // the memory.
        const WatchSdlAllocations watch;
        EXPECT_EQ(Kit_LoadImage(folder.File(name).c_str()), -1);
        // Checked after the whole-image load and before the tile load. The largest accepted
        // picture needs 614,400 * 4 bytes, about 2.3 MiB, so the limit leaves ample room for a
        // decoder's own buffers.
        EXPECT_LT(watch.Largest(), 16u * 1024 * 1024);
        int tiles[7];
        // The array is left unset on purpose: a failed load must itself write -1 into all seven
        // handles, so that a caller drawing them anyway draws nothing.
        EXPECT_EQ(Kit_LoadTiles(folder.File(name).c_str(), 7, 7, 1, 16, 16, tiles), -1);
        for (int handle : tiles) {
            EXPECT_EQ(handle, -1);
        }
    }
}

TEST_F(ImagesTest, LargestAllowedPictureLoads)
{
    // Both pictures hold exactly 614,400 pixels, one at the greatest width and the other at the
    // greatest height, so a cap that is off by one shows here.
    SavePng(MakeSurface(1280, 480, Noise), folder.File("largest.png"));
    SaveBmp(MakeSurface(640, 960, Noise), folder.File("largest.bmp"));
    for (const char* name : {"largest.png", "largest.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_GE(Kit_LoadImage(folder.File(name).c_str()), 0);
    }
#ifndef _WIN32
    ASSERT_EQ(symlink(folder.File("largest.png").c_str(), folder.File("link.png").c_str()), 0);
    EXPECT_GE(Kit_LoadImage(folder.File("link.png").c_str()), 0) << "a link to a regular file is fine";
#endif
}

TEST_F(ImagesTest, FormatComesFromTheContent)
{
    SavePng(MakeSurface(4, 2, SmallPicture), folder.File("picture.bmp"));
    SaveBmp(MakeSurface(4, 2, SmallPicture), folder.File("picture.png"));
    EXPECT_GE(Kit_LoadImage(folder.File("picture.bmp").c_str()), 0) << "a PNG named .bmp";
    EXPECT_GE(Kit_LoadImage(folder.File("picture.png").c_str()), 0) << "a BMP named .png";
}

TEST_F(ImagesTest, NamesWithBackslashesOpen)
{
    ASSERT_TRUE(std::filesystem::create_directory(folder.File("Bitmap")));
    SaveBmp(MakeSurface(4, 2, SmallPicture), folder.File("Bitmap/Result.bmp"));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    const int handle = Kit_LoadImage("Bitmap\\Result.bmp");
    // The working directory belongs to the whole process, so it is put back before the result is
    // judged and later tests see the one they started with.
    std::filesystem::current_path(before);
    EXPECT_GE(handle, 0);
}

TEST_F(ImagesTest, DrawsOneToOneAndOpaque)
{
    SavePng(MakeSurface(4, 2, SmallPicture), folder.File("picture.png"));
    SaveBmp(MakeSurface(4, 2, SmallPicture), folder.File("picture.bmp"));
    SavePng(MakeSurface(10, 10, [](int, int) { return 0xFF5A5A5Au; }), folder.File("under.png"));
    const int under = Kit_LoadImage(folder.File("under.png").c_str());
    ASSERT_GE(under, 0);
    for (const char* name : {"picture.png", "picture.bmp"}) {
        SCOPED_TRACE(name);
        const int handle = Kit_LoadImage(folder.File(name).c_str());
        ASSERT_GE(handle, 0);
        ASSERT_EQ(Kit_Clear(), 0);
        // Something under the image, which transparency would let through.
        Kit_DrawImage(100, 50, under);
        Kit_DrawImage(101, 51, handle);
        const Screen screen;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Row 0 is expected for both rows: the bottom one has the same colours and differs
                // only in alpha, which must have no effect. Blending would let the grey underneath
                // show through.
                EXPECT_EQ(screen.At(101 + x, 51 + y), SmallPicture(x, 0) & 0xFFFFFF) << x << "," << y;
            }
        }
        // The picture covers x 101 to 104 and y 51 to 52. These three points lie just left, right
        // and below it, and would change if it were scaled or shifted.
        EXPECT_EQ(screen.At(100, 51), 0x5A5A5Au);
        EXPECT_EQ(screen.At(105, 51), 0x5A5A5Au);
        EXPECT_EQ(screen.At(101, 53), 0x5A5A5Au);
    }
}

TEST_F(ImagesTest, MinusOneAndUnknownHandlesDrawNothing)
{
    Kit_DrawImage(10, 10, -1);
    Kit_DrawImage(10, 10, 12345);
    const Screen screen;
    // The count must equal the full 307,200 pixels, so a single stray one fails.
    EXPECT_EQ(screen.Count(0, 0, 640, 480, 0x000000), 640 * 480);
}

TEST_F(ImagesTest, TileStripIsCutLeftToRight)
{
    SaveBmp(MakeSurface(112, 16, TileStrip), folder.File("strip.bmp"));
    int tiles[7];
    ASSERT_EQ(Kit_LoadTiles(folder.File("strip.bmp").c_str(), 7, 7, 1, 16, 16, tiles), 0);
    for (int k = 0; k < 7; ++k) {
        // Steps of 20 leave four black rows between tiles 16 high, so neighbours cannot cover each
        // other's errors.
        Kit_DrawImage(200, 20 * k, tiles[k]);
    }
    const Screen screen;
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(screen.Count(200, 20 * k, 16, 16, TileColors[k]), 16 * 16);
        EXPECT_EQ(screen.At(216, 20 * k), 0u) << "a tile is 16 pixels wide";
    }
}

TEST_F(ImagesTest, StripTooSmallForItsTilesGivesMinusOne)
{
    // Seven tiles of 16 need 112 pixels: 96 holds six, and the other strip is wide enough but one
    // row short.
    SaveBmp(MakeSurface(96, 16, TileStrip), folder.File("narrow.bmp"));
    SaveBmp(MakeSurface(112, 15, TileStrip), folder.File("short.bmp"));
    for (const char* name : {"narrow.bmp", "short.bmp"}) {
        SCOPED_TRACE(name);
        // Starting from 0, which could pass for a real handle, shows that the failed load
        // overwrites the array.
        int tiles[7] = {0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(Kit_LoadTiles(folder.File(name).c_str(), 7, 7, 1, 16, 16, tiles), -1);
        for (int handle : tiles) {
            EXPECT_EQ(handle, -1);
        }
        // The same file loads whole, so the -1 above comes from the tile layout and not from an
        // unreadable file.
        EXPECT_GE(Kit_LoadImage(folder.File(name).c_str()), 0) << "fine as a whole image";
    }
}

} // namespace
