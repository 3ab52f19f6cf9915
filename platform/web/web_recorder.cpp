#include "platform/web/web_recorder.h"

#include "platform/kit_game.h"
#include "platform/replay/journal.h"
#include "platform/replay/journal_writer.h"
#include "platform/sdl/sdl_kit.h"
#include "platform/sdl/sdl_replay.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <emscripten.h>

// The page keeps each piece of the journal (Module.onKelmoJournal, replays_store.js): "start"
// with the header, "batch" with records and the frames, score and hash they come to, "end".
// The bytes are copied out of the game's memory at once.
EM_JS(void, Web_Journal, (const char* kind, const unsigned char* bytes, unsigned size, unsigned frames, int score,
                          const char* hash), {
    if (typeof Module['onKelmoJournal'] !== 'function') return;
    Module['onKelmoJournal'](UTF8ToString(kind), HEAPU8.slice(bytes, bytes + size), frames, score,
                             UTF8ToString(hash));
});

namespace {

JournalWriter writer;

void Send(const char* kind, const std::uint8_t* bytes, std::size_t size)
{
    char hash[24];
    std::snprintf(hash, sizeof hash, "%016" PRIx64, JournalWriter_Hash(writer));
    Web_Journal(kind, bytes, static_cast<unsigned>(size), writer.frames, JournalWriter_Score(writer), hash);
}

bool Batch(void*, const std::uint8_t* records, std::size_t size)
{
    Send("batch", records, size);
    return true;
}

} // namespace

void WebRecorder_Start()
{
    JournalHeader header;
    header.missingImages = SdlReplay_MissingImages();
    header.rules = static_cast<std::uint32_t>(Kelmo_RulesVersion());
    header.seed = SdlKit_ClockSeed;
    header.startedAt = static_cast<std::int64_t>(std::time(nullptr));
    std::uint8_t bytes[Journal_HeaderSize];
    Journal_PutHeader(header, bytes);
    JournalWriter_Start(writer, Batch, nullptr);
    Send("start", bytes, sizeof bytes);
}

void WebRecorder_Frame(int pad)
{
    JournalWriter_Frame(writer, pad);
}

void WebRecorder_Finish()
{
    if (!writer.active) {
        return;
    }
    JournalWriter_Flush(writer);
    Send("end", nullptr, 0);
    writer.active = false;
}

extern "C" EMSCRIPTEN_KEEPALIVE void kelmo_recording_flush()
{
    JournalWriter_Flush(writer);
}
