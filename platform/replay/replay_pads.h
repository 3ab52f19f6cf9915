// The pad states of a replay, one a frame, coded as the changes between them: for each
// change, the frames since the one before and which bits changed. A player changes the pad
// seven or eight times a second, and most changes press or let go of one key, usually the
// key the change before pressed; the coder's models learn that as the game goes on.
//
// Both directions work a frame at a time, so a replay of any length is coded and played
// with a fixed amount of memory besides the coded bytes.
#pragma once

#include "platform/replay/range_coder.h"
#include "platform/replay/replay_error.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The pad bits a replay keeps: the low 16, which hold every bit of platform/kit.h.
constexpr int ReplayPads_Mask = 0xFFFF;
// Frames between two changes are coded as a number of up to this many bits.
constexpr int ReplayPads_GapBits = 22;
// The most frames pad data can hold; a writer codes none past it, only counts them.
constexpr std::uint32_t ReplayPads_MaxFrames = (1u << ReplayPads_GapBits) - 2;

// What the coder has learnt so far; the encoder and the decoder learn alike.
struct PadModels {
    static constexpr int Contexts = 34; // the last change's bit (16 for several), pressed or let go
    BitModel gapLength[Contexts][32];   // the gap's bit length less one, a 5-bit tree
    BitModel gapHigh[ReplayPads_GapBits][8]; // the gap's next three bits below its top bit
    BitModel gapLow[ReplayPads_GapBits];     // its lower bits, by place
    BitModel single[Contexts];          // one bit changed, or several
    BitModel index[Contexts][16];       // which one, a 4-bit tree
    BitModel several[16];               // of several, whether each bit changed
};

// Where the coding stands: the pad so far and the change before.
struct PadCoding {
    PadModels models;
    std::uint32_t frames = 0;       // frames coded (writing) or handed out (reading)
    std::int64_t lastChange = -1;   // frame of the last change; -1 before the first
    int pad = 0;                    // the pad state after the last change
    int context = 32;               // PadModels' context of the next change
};

struct PadWriter {
    PadCoding coding;
    RangeEncoder coder;             // coder.bytes: the coded pad states, whole once finished
    bool finished = false;
};

struct PadReader {
    PadCoding coding;
    RangeDecoder coder;
    std::uint32_t frames = 0;       // the frames the data must hold
    std::int64_t nextChange = 0;    // frame of the next change (frames: none left)
    int nextPad = 0;                // the pad from that frame on
    bool failed = false;
    ReplayError error;              // what was wrong with the data, once failed
};

void ReplayPads_StartWriting(PadWriter& writer);
// The next frame's pad state; only its low 16 bits are kept. Past ReplayPads_MaxFrames the
// frame count stops there and nothing more is coded (a file of that many is refused anyway).
void ReplayPads_Write(PadWriter& writer, int pad);
// Ends the data after the frames written so far.
void ReplayPads_FinishWriting(PadWriter& writer);

// Reads pad data that must hold exactly `frames` frames. The data must stay alive and
// unchanged while it is read. False, with the reader's error set, when it is bad from the
// start.
bool ReplayPads_StartReading(PadReader& reader, const std::uint8_t* data, std::size_t size, std::uint32_t frames);
// The next frame's pad state, or -1 once the data proved bad (the reader's error says how)
// or every frame has been read. Data that holds more or fewer frames than it should, a gap
// past the cap, a change that changes nothing, or bytes after the end are bad; the last
// frame's call checks that the data ended there, cleanly.
int ReplayPads_Read(PadReader& reader);
// Reads every frame of the data, to check it whole before any of it is played.
bool ReplayPads_Check(const std::uint8_t* data, std::size_t size, std::uint32_t frames, ReplayError& error);
