/*
 * Answers the page's requests about the games it keeps. Each exported call takes the bytes the
 * page has set aside, passes them through the replay codec and leaves one new object in
 * Module.kelmoAnswer before it returns. A journal is read, checked against the page's frame count
 * and made into a replay file; a step that fails answers with its error and ends the call.
 */
#include "platform/web/web_replays.h"

#include "platform/replay/journal.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/replay_link.h"
#include "platform/web/page_bytes.h"

#include <cinttypes>
#include <cstdio>
#include <emscripten.h>
#include <string>
#include <vector>

EM_JS(void, Web_AnswerError, (const char* error), {
    Module['kelmoAnswer'] = { error: UTF8ToString(error) };
});

// slice copies the bytes out of the program's memory, because the vector behind them is freed when
// the caller returns.
EM_JS(void, Web_AnswerReplay, (const unsigned char* bytes, unsigned size, unsigned frames, int score,
                               double playedAt, const char* hash, const char* name), {
    Module['kelmoAnswer'] = { bytes: HEAPU8.slice(bytes, bytes + size), frames: frames, score: score,
                              playedAt: playedAt, hash: UTF8ToString(hash), name: UTF8ToString(name) };
});

EM_JS(void, Web_AnswerLink, (const char* link), {
    Module['kelmoAnswer'] = { link: UTF8ToString(link) };
});

extern "C" EMSCRIPTEN_KEEPALIVE void kelmo_replay_of_journal(unsigned frames, int score, unsigned hashHigh,
                                                             unsigned hashLow)
{
    std::vector<std::uint8_t> journal;
    PageBytes_Take(journal, Journal_SizeCap);
    JournalHeader header;
    JournalReader reader;
    ReplayError error;
    if (!Journal_Read(journal.data(), journal.size(), header, reader, error)) {
        Web_AnswerError(error.text);
        return;
    }
    if (reader.frames != frames) {
        ReplayError_Set(error, "the journal holds %u of the %u frames played", reader.frames, frames);
        Web_AnswerError(error.text);
        return;
    }
    // The hash comes as two 32-bit halves: 0x1 and 0x2 make 0x0000000100000002. The high half is
    // widened first, since shifting a 32-bit value by 32 is undefined.
    const std::uint64_t hash = static_cast<std::uint64_t>(hashHigh) << 32 | hashLow;
    ReplayHeader replay;
    std::vector<std::uint8_t> bytes;
    if (!Journal_MakeReplay(header, reader, score, hash, replay, bytes, error)) {
        Web_AnswerError(error.text);
        return;
    }
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, replay.hash);
    Web_AnswerReplay(bytes.data(), static_cast<unsigned>(bytes.size()), replay.frames, replay.score,
                     static_cast<double>(replay.playedAt), hex, ReplayFile_Name(replay, 1).c_str());
}

extern "C" EMSCRIPTEN_KEEPALIVE void kelmo_replay_link()
{
    std::vector<std::uint8_t> bytes;
    PageBytes_Take(bytes, ReplayFile_SizeCap);
    Web_AnswerLink(ReplayLink_Make(bytes.data(), bytes.size()).c_str());
}
