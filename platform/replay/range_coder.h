// An adaptive binary range coder in the manner of LZMA: each bit is coded against a model
// of its chance of being 0, and the model learns from every bit it codes, so bits that
// come out as predicted cost a small fraction of a bit. Symbols wider than a bit are coded
// as bit trees: high bit first, each bit with a model chosen by the bits above it.
//
// The encoder drops the first byte of LZMA's output, which is always 0; the decoder
// starts as if it had read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A bit's chance of being 0, in 2048ths.
using BitModel = std::uint16_t;
constexpr BitModel RangeCoder_Even = 1024;

struct RangeEncoder {
    std::vector<std::uint8_t> bytes; // the coded bytes so far
    std::uint64_t low = 0;
    std::uint32_t range = 0xFFFFFFFF;
    std::uint8_t cache = 0;     // the byte still waiting for a carry
    std::uint64_t pending = 1;  // bytes waiting: the cache and the 0xFF bytes after it
    bool dropFirst = true;
};

struct RangeDecoder {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t next = 0;       // bytes taken so far, past the end included
    std::uint32_t range = 0xFFFFFFFF;
    std::uint32_t code = 0;
};

void RangeCoder_StartEncoding(RangeEncoder& coder);
void RangeCoder_EncodeBit(RangeEncoder& coder, BitModel& model, unsigned bit);
// A tree's models are models[1] to models[2^bits - 1]; models[0] is unused.
void RangeCoder_EncodeTree(RangeEncoder& coder, BitModel* models, int bits, unsigned symbol);
// Writes out what the coder still holds. Nothing may be coded after it.
void RangeCoder_FinishEncoding(RangeEncoder& coder);

// False when the data cannot start a coded stream. A decoder reads zeros past the end of
// the data; RangeCoder_EndedCleanly tells whether it had to.
bool RangeCoder_StartDecoding(RangeDecoder& coder, const std::uint8_t* data, std::size_t size);
unsigned RangeCoder_DecodeBit(RangeDecoder& coder, BitModel& model);
unsigned RangeCoder_DecodeTree(RangeDecoder& coder, BitModel* models, int bits);
// True when the stream ended exactly as an encoder ends one: every byte taken, none past
// the end, and nothing left over in the code. Each sequence of bits has one coding only.
bool RangeCoder_EndedCleanly(const RangeDecoder& coder);
