// The checksums and digests of a run of bytes (CRC-32, Adler-32, MD5, SHA-1, SHA-256), fed block
// by block, from zlib and OpenSSL's libcrypto.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct ChecksumSet {
    int64_t length = 0;
    uint32_t crc32 = 0;
    uint32_t adler32 = 1;
    // The digests in lower-case hexadecimal.
    std::string md5;
    std::string sha1;
    std::string sha256;
};

class TChecksummer {
public:
    TChecksummer();
    ~TChecksummer();
    TChecksummer(const TChecksummer&) = delete;
    TChecksummer& operator=(const TChecksummer&) = delete;

    void Add(std::span<const uint8_t> bytes);
    // What the bytes added so far give; the checksummer is spent afterwards.
    ChecksumSet Result();

private:
    struct Hashes;
    std::unique_ptr<Hashes> hashes_;
    int64_t length_ = 0;
    uint32_t crc32_;
    uint32_t adler32_;
};

// CRC-32 and Adler-32 as the usual eight hexadecimal digits ("352441C2").
std::string Hex32(uint32_t value);
