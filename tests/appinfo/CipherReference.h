// The cipher exactly as its rules read, for checking the fast one: a rolling counter that lives
// for one run, and per byte two position changes, a one-byte read and a one-byte write.
#pragma once

#include "appinfo/AppInfo.h"
#include "appinfo/core/CipherTables.h"
#include "platform/MemoryStream.h"

#include <cstdint>
#include <string>

inline uint8_t ReferenceByte(TCheiaCriptare key, bool forward, uint8_t x, uint16_t& k) {
    const TSubstTable* tables[] = {&kSubstTable1, &kSubstTable2, &kSubstTable3};
    if (key == sapte)
        return static_cast<uint8_t>(forward ? x + 1 : x - 1);
    const TSubstTable& table = *tables[key % 3];
    if (key >= patru)
        return table[x];
    const uint16_t modulus = kAddendModuli[key];
    k = static_cast<uint16_t>((k + 1) % modulus);
    if (k == 0)
        k = kAddendRestart;
    return forward ? static_cast<uint8_t>(table[x] + k) : table[static_cast<uint8_t>(x - k)];
}

inline void ReferenceTransform(TMemoryStream& stream, TCheiaCriptare key, bool forward) {
    const int64_t count = stream.Size();
    uint16_t k = 0;
    for (int64_t i = 0; i < count; ++i) {
        uint8_t x = 0;
        stream.SetPosition(i);
        stream.ReadByte(x);
        const uint8_t y = ReferenceByte(key, forward, x, k);
        stream.SetPosition(i);
        stream.WriteByte(y);
    }
    stream.SetPosition(0);
}

inline std::string ReferenceTransform(const std::string& text, TCheiaCriptare key, bool forward) {
    if (text.empty())
        return text;
    TMemoryStream stream;
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
    ReferenceTransform(stream, key, forward);
    return std::string(reinterpret_cast<const char*>(stream.Memory()), text.size());
}
