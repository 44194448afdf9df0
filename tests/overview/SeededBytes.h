// Seeded stretches of bytes of one kind, for the overview's tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// The standard fixes mt19937's sequence, so one seed gives the same bytes on every platform.
inline std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    return bytes;
}

inline std::vector<uint8_t> TextBytes(size_t size, uint32_t seed) {
    static const std::string words[] = {"the ",   "quick ", "brown ", "fox\n", "jumps ",
                                        "over, ", "lazy ",  "dogs\t", "and ",  "byte\r\n"};
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes;
    while (bytes.size() < size) {
        // The 10 must stay equal to the number of words above.
        const std::string& word = words[random() % 10];
        bytes.insert(bytes.end(), word.begin(), word.end());
    }
    // The last word usually overshoots and is cut here, so the text may end inside a word.
    bytes.resize(size);
    return bytes;
}

// Structured data of few values: small counters, as a table of numbers is.
inline std::vector<uint8_t> LowEntropyBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    // Every fourth byte is 0x80 to 0x87 and the rest are 0 to 2, so none passes as text and the
    // entropy stays near 3 bits.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i % 4 == 0 ? 0x80 + random() % 8 : random() % 3);
    return bytes;
}

// The two vectors must be different ones, since insert may not take iterators into its own vector.
inline void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}
