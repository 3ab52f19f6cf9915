// Bytes the page hands the kit: a replay's file, a link's text or a journal, put in
// Module.kelmoBytes (an Uint8Array) by the page's script (replays.js) just before it calls
// the kit. They come from strangers as often as not: the kit copies no more than it can
// use and the codec checks them (platform/replay/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Copies the page's bytes, at most `cap` of them (a longer run is cut there, and the
// codec then refuses it as over its cap). Allocates: called outside the frame loop only.
void PageBytes_Take(std::vector<std::uint8_t>& bytes, std::size_t cap);
