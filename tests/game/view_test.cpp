// What of the picture the player needs in view (Kelmo_View): the whole picture on the title
// and the result, the play area while a block falls, widened at game over; and over whole
// games, that nothing the game draws ever falls outside it.
#include "main/frame_loop.h"
#include "main/scene_state.h"
#include "model/blocks_game.h"
#include "platform/kit.h"
#include "platform/scripted/scripted_kit.h"
#include "tests/support/play_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>

namespace {

struct Size {
    int width;
    int height;
};

// The drawn size of each image, read from the shipped files (the build copies Bitmap/ beside
// the test): PNG's header, or BMP's.
Size ImageSize(const char* name)
{
    static std::map<std::string, Size> sizes;
    const auto known = sizes.find(name);
    if (known != sizes.end())
        return known->second;
    unsigned char head[32] = {};
    const std::string path = std::string("Bitmap/") + name;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr) << path;
    if (file == nullptr)
        return Size{0, 0};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    Size size{0, 0};
    auto be32 = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    auto le32 = [&](int at) { return head[at] | head[at + 1] << 8 | head[at + 2] << 16 | head[at + 3] << 24; };
    if (got >= 24 && std::memcmp(head, "\x89PNG", 4) == 0)
        size = Size{be32(16), be32(20)};
    else if (got >= 26 && head[0] == 'B' && head[1] == 'M')
        size = Size{le32(18), le32(22) < 0 ? -le32(22) : le32(22)};
    EXPECT_GT(size.width, 0) << path;
    sizes[name] = size;
    return size;
}

// The rectangle one recorded draw covers: a tile is one 16-pixel cell of its strip; text is
// 8 x 16 a character, 17 pixels a line.
void DrawExtent(const ScriptedDraw& draw, int* w, int* h)
{
    if (draw.kind == ScriptedKit_DrawText) {
        int longest = 0;
        int line = 0;
        int lines = 1;
        for (const char* p = draw.text; *p; ++p) {
            if (*p == '\n') {
                ++lines;
                line = 0;
            } else if (++line > longest) {
                longest = line;
            }
        }
        *w = 8 * longest;
        *h = 17 * (lines - 1) + 16;
        return;
    }
    const Size size = ImageSize(draw.image);
    *w = draw.tile >= 0 ? 16 : size.width;
    *h = draw.tile >= 0 ? 16 : size.height;
}

// Every draw of the frame just run lies inside the view.
void ExpectDrawsInView(int frame)
{
    const KelmoView view = Kelmo_View();
    for (int i = 0; i < ScriptedKit_DrawCount(); ++i) {
        const ScriptedDraw& d = ScriptedKit_Draw(i);
        int w = 0;
        int h = 0;
        DrawExtent(d, &w, &h);
        if (w == 0 && h == 0)
            continue; // an empty text draws nothing
        EXPECT_TRUE(d.x >= view.x && d.y >= view.y && d.x + w <= view.x + view.width && d.y + h <= view.y + view.height)
            << "frame " << frame << ": " << (d.kind == ScriptedKit_DrawText ? d.text : d.image) << " at (" << d.x
            << ", " << d.y << ") " << w << " x " << h << " is outside the view (" << view.x << ", " << view.y << ") "
            << view.width << " x " << view.height << " of scene " << view.scene;
    }
}

void ExpectView(int scene, int x, int y, int width, int height, bool over = false)
{
    const KelmoView view = Kelmo_View();
    EXPECT_EQ(view.scene, scene);
    EXPECT_EQ(view.over, over);
    EXPECT_EQ(view.x, x);
    EXPECT_EQ(view.y, y);
    EXPECT_EQ(view.width, width);
    EXPECT_EQ(view.height, height);
}

TEST(View, FollowsTheScene)
{
    static BlocksGame game;
    Play_StartGame(game, 5489);
    ExpectView(Scene_Game, 224, 0, 320, 416); // the field frame, the preview, the score
    Scene = Scene_Title;
    ExpectView(Scene_Title, 0, 0, 640, 480);
    Scene = Scene_Game;
    Flag_GameOverShown = true;
    ExpectView(Scene_Game, 0, 0, 544, 436, true); // "GameOver!!" at the left edge, the prompt below
    Scene = Scene_Result;
    ExpectView(Scene_Result, 0, 0, 640, 480);
    Scene = Scene_Game;
    Flag_GameOverShown = false;
    DebugMode = true; // its texts start at the left edge
    ExpectView(Scene_Game, 0, 0, 640, 480);
    DebugMode = false;
}

// Seeded games from the title to the result, with keys held at random and Down often, so
// that stacks grow to the top; scores run into thousands.
TEST(View, NothingDrawnFallsOutsideIt)
{
    static BlocksGame game;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Play_StartGame(game, seed);
        std::mt19937 random(seed);
        int pad = 0;
        int frame = 0;
        for (; frame < 20000 && !Flag_GameOverShown; ++frame) {
            if (random() % 8 == 0)
                pad = static_cast<int>(random() % 64) & (Pad_Down | Pad_Left | Pad_Right | Pad_Z | Pad_X);
            Play_Frame(game, pad);
            ExpectDrawsInView(frame);
            if (testing::Test::HasFailure())
                return;
        }
        ASSERT_TRUE(Flag_GameOverShown) << "the game did not end";
        for (int i = 0; i < 3; ++i, ++frame) {
            Play_Frame(game, 0);
            ExpectDrawsInView(frame);
        }
        Play_Frame(game, Pad_Z);
        ASSERT_EQ(Scene, Scene_Result);
        Play_Frame(game, 0);
        ExpectDrawsInView(frame);
    }
}

} // namespace
