// The cipher's fixed data: three self-inverse byte substitutions and the rolling addend's moduli.
// Enciphered texts and files depend on every value here, so none of them may ever change.
#pragma once

#include <array>
#include <cstdint>

using TSubstTable = std::array<uint8_t, 256>;

// Each table is a permutation of the byte values and its own inverse, with no byte left in place.
extern const TSubstTable kSubstTable1;
extern const TSubstTable kSubstTable2;
extern const TSubstTable kSubstTable3;

// The rolling addend runs 1 .. M-1, then restarts at kAddendRestart .. M-1 over and over; one
// modulus M per rolling key (unu, doi, trei).
inline constexpr std::array<uint8_t, 3> kAddendModuli = {37, 53, 71};
inline constexpr uint8_t kAddendRestart = 5;
