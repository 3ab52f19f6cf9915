/*
 * Plays a recorded run by giving the game one stored pad per frame. SdlReplay_RunTo must come
 * first: it resets the game, the seed, the pad reader and the frame count that SdlReplay_Run
 * carries on from. When that count reaches the header's, score and state hash are compared with
 * the recorded ones.
 */
#include "platform/sdl/sdl_replay.h"

#include "platform/kit.h"
#include "platform/kit_game.h"
#include "platform/sdl/sdl_images.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_kit.h"

namespace {

// Once every frame has run: how the replay came out against its header.
void NoteEnd(SdlReplay& player)
{
    const ReplayHeader& header = player.replay.header;
    player.end = WatchEnd{true, player.frames, header.frames, Kelmo_Score(), header.score,
                          Kelmo_StateHash() == header.hash};
}

void RunFrame(SdlReplay& player, bool drawn)
{
    // With no pad to read the frame is not run or counted, so the end is not noted.
    const int pad = ReplayPads_Read(player.pads);
    if (pad < 0) {
        return;
    }
    SdlKit_SetDrawing(drawn);
    // Kit_Clear does not look at the drawing flag, so a skipped frame must not call it.
    if (drawn) {
        Kit_Clear();
    }
    SdlInput_ReplayPad(pad);
    Kelmo_Frame();
    SdlKit_SetDrawing(true);
    ++player.frames;
    if (player.afterFrame != nullptr) {
        player.afterFrame(player.context, player.frames);
    }
    if (player.frames == player.replay.header.frames) {
        NoteEnd(player);
    }
}

} // namespace

void SdlReplay_RefuseImages(const ReplayHeader& header)
{
    ReplayFile_RefuseImages(header.missingImages, SdlImages_Refuse);
}

const char* SdlReplay_LostImage(const ReplayHeader& header)
{
    for (int k = 0; k < ReplayFile_ImageCount; ++k) {
        // Bit k stands for image k: a mask of 5 marks images 0 and 2 as missing in the recorded
        // run, so they are passed over.
        if ((header.missingImages >> k & 1) == 0 && SdlImages_Failed(Kit_ImageFiles[k])) {
            return Kit_ImageFiles[k];
        }
    }
    return nullptr;
}

std::uint8_t SdlReplay_MissingImages()
{
    unsigned bits = 0;
    for (int k = 0; k < ReplayFile_ImageCount; ++k) {
        if (SdlImages_Failed(Kit_ImageFiles[k])) {
            bits |= 1u << k;
        }
    }
    return static_cast<std::uint8_t>(bits);
}

void SdlReplay_Run(SdlReplay& player, std::uint32_t count)
{
    // Unsigned, so frames must not exceed the header's count. At 95 of 100, a count of 10 becomes
    // 5 and i = 4 is drawn.
    const std::uint32_t left = player.replay.header.frames - player.frames;
    count = count < left ? count : left;
    for (std::uint32_t i = 0; i < count; ++i) {
        RunFrame(player, i + 1 == count);
    }
}

void SdlReplay_RunTo(SdlReplay& player, std::uint32_t frames)
{
    Kelmo_Restart();
    // Seeded after the restart, so numbers drawn during it cannot shift the run's sequence.
    Kit_SeedRandom(player.replay.header.seed);
    ReplayPads_StartReading(player.pads, player.replay.pads, player.replay.padSize, player.replay.header.frames);
    player.frames = 0;
    player.end = WatchEnd{};
    // With no frames RunFrame is never reached, so the result is noted here.
    if (player.replay.header.frames == 0) {
        NoteEnd(player);
    }
    SdlReplay_Run(player, frames);
}
