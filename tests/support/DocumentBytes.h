// Bytes for the document tests: a seeded pattern, a string seen as bytes, a document's whole
// contents.
#pragma once

#include "document/Document.h"

#include <cstdint>
#include <random>
#include <span>
#include <string>

inline std::string Pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::mt19937 random(seed);
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

inline std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::string Contents(const Document& document) {
    std::string bytes(static_cast<size_t>(document.Size()), '\0');
    document.Read(0, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
    return bytes;
}
