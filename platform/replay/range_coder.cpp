/*
 * Turns bits into bytes and back by narrowing a range: a 0 takes its lower part, a 1 the upper,
 * split in proportion to the bit's model. Encoder and decoder must use the same models in the same
 * order, since both adjust a model right after using it. The encoder holds back bytes that a carry
 * could still change, and finishing writes them out.
 */
#include "platform/replay/range_coder.h"

namespace {

constexpr int ModelBits = 11;
constexpr unsigned ModelTotal = 1u << ModelBits;
// How fast a model learns: it moves 1/2^MoveBits of the way towards each bit it codes.
// Faster than LZMA's 1/32, since a replay has a few thousand symbols, not millions.
constexpr int MoveBits = 4;
constexpr std::uint32_t Top = 1u << 24;

void ShiftLow(RangeEncoder& coder)
{
    // The top byte of low is settled unless it is 0xFF with no carry, which a later carry could
    // still turn over. With cache 0x12, pending 3 and a carry, the bytes written are 0x13, 0x00,
    // 0x00.
    if (static_cast<std::uint32_t>(coder.low) < 0xFF000000u || (coder.low >> 32) != 0) {
        const std::uint8_t carry = static_cast<std::uint8_t>(coder.low >> 32);
        std::uint8_t byte = coder.cache;
        do {
            if (coder.dropFirst)
                coder.dropFirst = false;
            else
                coder.bytes.push_back(static_cast<std::uint8_t>(byte + carry));
            byte = 0xFF;
        } while (--coder.pending != 0);
        coder.cache = static_cast<std::uint8_t>(coder.low >> 24);
    }
    ++coder.pending;
    coder.low = (coder.low & 0x00FFFFFFu) << 8;
}

std::uint8_t NextByte(RangeDecoder& coder)
{
    const std::size_t at = coder.next++;
    return at < coder.size ? coder.data[at] : 0;
}

} // namespace

void RangeCoder_StartEncoding(RangeEncoder& coder)
{
    coder = RangeEncoder{};
}

void RangeCoder_EncodeBit(RangeEncoder& coder, BitModel& model, unsigned bit)
{
    // A model that starts even stays between 15 and 2033, because the shifted step becomes 0
    // there, so neither part of the range is empty. From 1024, a 0 moves it to 1088.
    const std::uint32_t bound = (coder.range >> ModelBits) * model;
    if (bit == 0) {
        coder.range = bound;
        model = static_cast<BitModel>(model + ((ModelTotal - model) >> MoveBits));
    } else {
        coder.low += bound;
        coder.range -= bound;
        model = static_cast<BitModel>(model - (model >> MoveBits));
    }
    while (coder.range < Top) {
        coder.range <<= 8;
        ShiftLow(coder);
    }
}

void RangeCoder_EncodeTree(RangeEncoder& coder, BitModel* models, int bits, unsigned symbol)
{
    unsigned node = 1;
    for (int i = bits - 1; i >= 0; --i) {
        const unsigned bit = symbol >> i & 1;
        RangeCoder_EncodeBit(coder, models[node], bit);
        node = node << 1 | bit;
    }
}

void RangeCoder_FinishEncoding(RangeEncoder& coder)
{
    // Four shifts move out the 32 bits of low; the fifth, with low at 0, forces out whatever still
    // waits.
    for (int i = 0; i < 5; ++i)
        ShiftLow(coder);
}

bool RangeCoder_StartDecoding(RangeDecoder& coder, const std::uint8_t* data, std::size_t size)
{
    coder = RangeDecoder{};
    coder.data = data;
    coder.size = size;
    for (int i = 0; i < 4; ++i)
        coder.code = coder.code << 8 | NextByte(coder);
    // An encoder's code always lies below its range.
    return coder.code < coder.range;
}

unsigned RangeCoder_DecodeBit(RangeDecoder& coder, BitModel& model)
{
    const std::uint32_t bound = (coder.range >> ModelBits) * model;
    unsigned bit;
    if (coder.code < bound) {
        coder.range = bound;
        model = static_cast<BitModel>(model + ((ModelTotal - model) >> MoveBits));
        bit = 0;
    } else {
        coder.code -= bound;
        coder.range -= bound;
        model = static_cast<BitModel>(model - (model >> MoveBits));
        bit = 1;
    }
    while (coder.range < Top) {
        coder.range <<= 8;
        coder.code = coder.code << 8 | NextByte(coder);
    }
    return bit;
}

unsigned RangeCoder_DecodeTree(RangeDecoder& coder, BitModel* models, int bits)
{
    unsigned node = 1;
    for (int i = 0; i < bits; ++i)
        node = node << 1 | RangeCoder_DecodeBit(coder, models[node]);
    // Takes off the leading 1 that node started with: in a 3-bit tree, 5 walks nodes 1, 3 and 6 to
    // 13, and 13 - 8 = 5.
    return node - (1u << bits);
}

bool RangeCoder_EndedCleanly(const RangeDecoder& coder)
{
    return coder.next == coder.size && coder.code == 0;
}
