#include "appinfo/core/ByteTransform.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t kHigh = 0x8080808080808080ull;

// Eight bytes are handled as one word: each byte keeps its lane through the lookups and the
// bytewise sums and differences, each of which wraps within its byte.
uint64_t AddBytes(uint64_t x, uint64_t y) {
    return ((x & ~kHigh) + (y & ~kHigh)) ^ ((x ^ y) & kHigh);
}
uint64_t SubtractBytes(uint64_t x, uint64_t y) {
    return ((x | kHigh) - (y & ~kHigh)) ^ ((x ^ ~y) & kHigh);
}

uint64_t LoadWord(const uint8_t* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void StoreWord(uint8_t* at, uint64_t word) {
    std::memcpy(at, &word, sizeof word);
}

uint64_t LookUpWord(const uint8_t* table, uint64_t word) {
    uint64_t result = 0;
    for (int shift = 0; shift < 64; shift += 8)
        result |= static_cast<uint64_t>(table[(word >> shift) & 0xFF]) << shift;
    return result;
}

// After the first stretch (addends 1 .. modulus-1) the addends repeat with the period
// modulus-restart: restart, restart+1, ..., modulus-1. Reading eight of them at any phase needs
// the period followed by the first eight again.
struct TAddendPattern {
    uint8_t bytes[256 + 8];
    int period;

    TAddendPattern(int first, int period) : period(period) {
        for (int i = 0; i < period + 8; ++i)
            bytes[i] = static_cast<uint8_t>(first + i % period);
    }
};

// The two directions of a rolling key, on eight bytes or on one: the forward one looks up and
// then adds the addend, the inverse one subtracts it and then looks up.
struct TForwardRolling {
    const uint8_t* table;
    uint64_t Word(uint64_t x, uint64_t k) const { return AddBytes(LookUpWord(table, x), k); }
    uint8_t Byte(uint8_t x, uint8_t k) const { return static_cast<uint8_t>(table[x] + k); }
};
struct TInverseRolling {
    const uint8_t* table;
    uint64_t Word(uint64_t x, uint64_t k) const { return LookUpWord(table, SubtractBytes(x, k)); }
    uint8_t Byte(uint8_t x, uint8_t k) const { return table[static_cast<uint8_t>(x - k)]; }
};

// Transforms count bytes whose addends follow pattern from its phase 0 on.
template <class Rolling>
void WithPattern(const Rolling& rolling, const TAddendPattern& pattern, const uint8_t* in,
                 uint8_t* out, int64_t count) {
    int64_t i = 0;
    int phase = 0;
    for (; i + 8 <= count; i += 8) {
        StoreWord(out + i, rolling.Word(LoadWord(in + i), LoadWord(pattern.bytes + phase)));
        phase += 8;
        while (phase >= pattern.period)
            phase -= pattern.period;
    }
    for (; i < count; ++i, phase = (phase + 1) % pattern.period)
        out[i] = rolling.Byte(in[i], pattern.bytes[phase]);
}

template <class Rolling>
void RollingRun(const Rolling& rolling, const TKeyRecipe& key, const uint8_t* in, uint8_t* out,
                int64_t count) {
    const int64_t head = std::min<int64_t>(count, key.modulus - 1);
    WithPattern(rolling, TAddendPattern(1, key.modulus - 1), in, out, head);
    WithPattern(rolling, TAddendPattern(key.restart, key.modulus - key.restart), in + head,
                out + head, count - head);
}

void Rolling(const TKeyRecipe& key, TCipherDirection direction, const uint8_t* in, uint8_t* out,
             int64_t count) {
    if (direction == TCipherDirection::Forward)
        RollingRun(TForwardRolling{key.table}, key, in, out, count);
    else
        RollingRun(TInverseRolling{key.table}, key, in, out, count);
}

void Lookup(const uint8_t* table, const uint8_t* in, uint8_t* out, int64_t count) {
    int64_t i = 0;
    for (; i + 8 <= count; i += 8)
        StoreWord(out + i, LookUpWord(table, LoadWord(in + i)));
    for (; i < count; ++i)
        out[i] = table[in[i]];
}

void Step(TCipherDirection direction, const uint8_t* in, uint8_t* out, int64_t count) {
    const uint8_t step = direction == TCipherDirection::Forward ? 1 : 255;
    for (int64_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(in[i] + step);
}

} // namespace

void TransformBytes(const TKeyRecipe& key, TCipherDirection direction, const uint8_t* in,
                    uint8_t* out, int64_t count) {
    if (count <= 0)
        return;
    if (!key.table)
        Step(direction, in, out, count);
    else if (key.modulus == 0)
        Lookup(key.table, in, out, count);
    else
        Rolling(key, direction, in, out, count);
}
