// Text from the atlas: exact colour, 8 x 16 cells, 17-pixel lines, the 2047-byte cut; the
// page's ready-made atlas the same as the one SDL2_ttf renders, and loaded as safely as a
// picture.
#include "kit_fixture.h"

#include "platform/kit.h"
#include "platform/sdl/sdl_text.h"
#include "platform/sdl/sdl_draws.h"
#include "platform/sdl/sdl_kit.h"

#include <SDL_image.h>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using TextTest = KitTest;

// The font's 'K', one byte a row, high bit leftmost.
const unsigned char LetterK[16] = {0, 0, 0, 0, 0x42, 0x44, 0x48, 0x50, 0x60, 0x60, 0x50, 0x48, 0x44, 0x42, 0, 0};

// Checks the cell at (x, y) against the letter K in the colour, pixel by pixel.
void ExpectK(const Screen& screen, int x, int y, std::uint32_t color)
{
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 8; ++column) {
            const bool lit = (LetterK[row] >> (7 - column) & 1) != 0;
            ASSERT_EQ(screen.At(x + column, y + row), lit ? color : 0u) << "cell (" << x << "," << y << ") pixel "
                                                                         << column << "," << row;
        }
    }
}

TEST_F(TextTest, GlyphsAreExactCellsInTheExactColour)
{
    Kit_DrawText(223, 200, Kit_Color(255, 200, 0), "K");
    Kit_DrawText(0, 0, Kit_Color(255, 255, 255), "K");
    Kit_DrawText(40, 40, Kit_Color(1, 2, 3), "K");
    const Screen screen;
    ExpectK(screen, 223, 200, 0xFFC800);
    ExpectK(screen, 0, 0, 0xFFFFFF);
    ExpectK(screen, 40, 40, 0x010203);
}

TEST_F(TextTest, LinesAdvanceSeventeenPixelsBackToTheStart)
{
    Kit_DrawText(100, 50, Kit_Color(255, 255, 255), "K K\n\nK\xC3\xA9K");
    const Screen screen;
    ExpectK(screen, 100, 50, 0xFFFFFF);
    ExpectK(screen, 116, 50, 0xFFFFFF);
    EXPECT_EQ(screen.Count(100, 67, 640 - 100, 17, 0xFFFFFF), 0) << "the empty line";
    ExpectK(screen, 100, 84, 0xFFFFFF);
    // Bytes the font has no glyph for keep their cells blank.
    EXPECT_EQ(screen.Count(108, 84, 16, 16, 0xFFFFFF), 0);
    ExpectK(screen, 124, 84, 0xFFFFFF);
}

TEST_F(TextTest, FormattedTextIsCutAt2047Bytes)
{
    // A target wide enough for the whole cut line: 2047 cells of 8 pixels, and some.
    constexpr int Width = 2050 * SdlText_CellWidth;
    SDL_Texture* wide = SDL_CreateTexture(SdlKit_Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, Width, 16);
    ASSERT_NE(wide, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_SetRenderTarget(SdlKit_Renderer, wide), 0) << SDL_GetError();
    SDL_SetRenderDrawColor(SdlKit_Renderer, 0, 0, 0, 255);
    SDL_RenderClear(SdlKit_Renderer);

    const std::string filler(2045, ' ');
    Kit_DrawFormat(0, 0, Kit_Color(255, 255, 255), "%s%s", filler.c_str(), "KKKK");
    SdlDraws_DrawRecorded();

    std::vector<std::uint32_t> pixels(static_cast<size_t>(Width) * 16);
    ASSERT_EQ(SDL_RenderReadPixels(SdlKit_Renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), Width * 4), 0);
    SDL_SetRenderTarget(SdlKit_Renderer, nullptr);
    SDL_DestroyTexture(wide);
    auto litInCell = [&](int cell) {
        int lit = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = cell * 8; x < cell * 8 + 8; ++x) {
                lit += (pixels[static_cast<size_t>(y) * Width + x] & 0xFFFFFF) != 0 ? 1 : 0;
            }
        }
        return lit;
    };
    EXPECT_EQ(litInCell(2044), 0);
    EXPECT_GT(litInCell(2045), 0);
    EXPECT_GT(litInCell(2046), 0) << "byte 2047 is drawn";
    EXPECT_EQ(litInCell(2047), 0) << "byte 2048 is cut";
    EXPECT_EQ(litInCell(2048), 0);
}

TEST_F(TextTest, MissingFontFailsTheAtlas)
{
    EXPECT_FALSE(SdlText_Build(SdlKit_Renderer, folder.File("no-such-font.otf").c_str()));
    WriteFile(folder.File("bad.otf"), {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
    EXPECT_FALSE(SdlText_Build(SdlKit_Renderer, folder.File("bad.otf").c_str()));
#ifndef _WIN32
    // Not a regular file: fails at once, where opening a FIFO would wait for a writer.
    ASSERT_EQ(mkfifo(folder.File("fifo.otf").c_str(), 0600), 0);
    EXPECT_FALSE(SdlText_Build(SdlKit_Renderer, folder.File("fifo.otf").c_str()));
    EXPECT_FALSE(SdlText_Build(SdlKit_Renderer, folder.Path().c_str()));
#endif
    // Text drawn without an atlas is simply not drawn.
    Kit_DrawText(0, 0, Kit_Color(255, 255, 255), "K");
    const Screen screen;
    EXPECT_EQ(screen.Count(0, 0, 8, 16, 0xFFFFFF), 0);
}

// The atlas's pixels, row by row.
std::vector<std::uint32_t> AtlasPixels()
{
    std::vector<std::uint32_t> pixels;
    const SDL_Surface* atlas = SdlText_Atlas();
    if (atlas == nullptr || atlas->format->format != SDL_PIXELFORMAT_ARGB8888) {
        return pixels;
    }
    for (int y = 0; y < atlas->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(atlas->pixels) + y * atlas->pitch);
        pixels.insert(pixels.end(), row, row + atlas->w);
    }
    return pixels;
}

#ifdef KELMO_TEST_ATLAS
TEST_F(TextTest, ThePagesAtlasIsTheOneTheFontRenders)
{
    ASSERT_TRUE(SdlText_Start(SdlKit_Renderer)) << SDL_GetError();
    const std::vector<std::uint32_t> rendered = AtlasPixels();
    ASSERT_EQ(rendered.size(), static_cast<size_t>(SdlText_AtlasWidth * SdlText_AtlasHeight));
    ASSERT_TRUE(SdlText_Load(SdlKit_Renderer, KELMO_TEST_ATLAS)) << KELMO_TEST_ATLAS;
    const std::vector<std::uint32_t> loaded = AtlasPixels();
    ASSERT_EQ(loaded.size(), rendered.size());
    for (size_t i = 0; i < rendered.size(); ++i) {
        ASSERT_EQ(loaded[i], rendered[i]) << "pixel " << i % SdlText_AtlasWidth << "," << i / SdlText_AtlasWidth;
    }
    // Drawn, it is the font's text, cut out by its alpha.
    Kit_DrawText(0, 0, Kit_Color(255, 200, 0), "K");
    ExpectK(Screen(), 0, 0, 0xFFC800);
}
#endif

TEST_F(TextTest, AnAtlasFileThatIsNotOneLeavesNoAtlas)
{
    // A picture of another size, a file that is no image, a PNG cut short, none at all.
    SDL_Surface* other = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(IMG_SavePNG(other, folder.File("small.png").c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(other);
    SDL_Surface* right = SdlText_NewAtlasSurface();
    ASSERT_NE(right, nullptr);
    ASSERT_EQ(IMG_SavePNG(right, folder.File("atlas.png").c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(right);
    ASSERT_TRUE(SdlText_Load(SdlKit_Renderer, folder.File("atlas.png").c_str())) << "the fixture itself loads";
    std::vector<unsigned char> cut = ReadFile(folder.File("atlas.png"));
    cut.resize(cut.size() / 2);
    WriteFile(folder.File("cut.png"), cut);
    WriteFile(folder.File("text.png"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    const char* const bad[] = {"small.png", "cut.png", "text.png", "no-such-atlas.png"};
    for (const char* name : bad) {
        ASSERT_TRUE(SdlText_Load(SdlKit_Renderer, folder.File("atlas.png").c_str()));
        EXPECT_FALSE(SdlText_Load(SdlKit_Renderer, folder.File(name).c_str())) << name;
        EXPECT_EQ(SdlText_Atlas(), nullptr) << name;
    }
#ifndef _WIN32
    ASSERT_EQ(mkfifo(folder.File("fifo.png").c_str(), 0600), 0);
    EXPECT_FALSE(SdlText_Load(SdlKit_Renderer, folder.File("fifo.png").c_str()));
#endif
}

} // namespace
