// The cipher's work on a run of bytes in memory: a table lookup, with or without a rolling
// addend, or a step of one. The component's streams and keys stay with TAppInfo.
#pragma once

#include <cstdint>

enum class TCipherDirection { Forward, Inverse };

// What one key does. table nullptr: the step key (forward adds 1, inverse subtracts 1).
// modulus 0: no rolling addend; otherwise the addend restarts at restart (0 < restart < modulus).
struct TKeyRecipe {
    const uint8_t* table = nullptr;
    uint16_t modulus = 0;
    uint16_t restart = 0;
};

// Transforms count bytes of in into out; in and out may be the same buffer. The rolling addend
// starts afresh with every call, so a byte's addend depends only on its index.
void TransformBytes(const TKeyRecipe& key, TCipherDirection direction, const uint8_t* in,
                    uint8_t* out, int64_t count);
