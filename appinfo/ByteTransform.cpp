/*
 * Transforms a buffer byte by byte, with the method chosen from the recipe: no table means a step
 * of one, a table with modulus 0 a plain lookup, and otherwise a lookup combined with a rolling
 * addend. Output byte i depends only on input byte i and its index, so in and out may be the same
 * buffer.
 */
#include "appinfo/ByteTransform.h"

#include <algorithm>

namespace {

// Calls op(i, k) for every index i below count with its rolling addend k. The addend runs in
// plain stretches (1 .. modulus-1, then restart .. modulus-1), so the inner loop needs no test.
template <class Op> void ForEachAddend(uint16_t modulus, uint16_t restart, int64_t count, Op op) {
    // With modulus 5, restart 2 and count 8 the addends are 1, 2, 3, 4, 2, 3, 4, 2. restart must
    // be below modulus, or done would stop advancing and the loop would not end.
    int64_t done = 0;
    int first = 1;
    while (done < count) {
        const int64_t run = std::min<int64_t>(count - done, modulus - first);
        for (int64_t j = 0; j < run; ++j)
            op(done + j, static_cast<uint8_t>(first + j));
        done += run;
        first = restart;
    }
}

void Rolling(const TKeyRecipe& key, TCipherDirection direction, const uint8_t* in, uint8_t* out,
             int64_t count) {
    const uint8_t* table = key.table;
    if (direction == TCipherDirection::Forward)
        ForEachAddend(key.modulus, key.restart, count, [=](int64_t i, uint8_t k) {
            out[i] = static_cast<uint8_t>(table[in[i]] + k);
        });
    else
        ForEachAddend(key.modulus, key.restart, count, [=](int64_t i, uint8_t k) {
            // Taking k off leaves table[x], so the table must be its own inverse to give x back.
            out[i] = table[static_cast<uint8_t>(in[i] - k)];
        });
}

void Lookup(const uint8_t* table, const uint8_t* in, uint8_t* out, int64_t count) {
    for (int64_t i = 0; i < count; ++i)
        out[i] = table[in[i]];
}

void Step(TCipherDirection direction, const uint8_t* in, uint8_t* out, int64_t count) {
    // Adding 255 wraps round to subtracting 1: Forward turns 255 into 0, and Inverse turns 0 into
    // 255.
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
