// The checksums against published vectors, fed whole and in uneven blocks.
#include "storage/Checksums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {
// Feeds bytes to one summer in pieces of block bytes, the last one shorter where they do not
// divide evenly: a million bytes in blocks of 4093 make 244 full ones and one of 1308. Empty input
// adds nothing, so the result is that of a fresh summer. The block must not be 0, or the loop
// would not advance.
ChecksumSet Fed(const std::string& bytes, size_t block) {
    TChecksummer summer;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t at = 0; at < bytes.size(); at += block)
        summer.Add({data + at, std::min(block, bytes.size() - at)});
    return summer.Result();
}
} // namespace

TEST(ChecksumsTest, KnownVectorsWholeAndInBlocks) {
    const struct {
        std::string bytes;
        const char* crc32;
        const char* adler32;
        const char* md5;
        const char* sha1;
        const char* sha256;
    } cases[] = {
        {"", "00000000", "00000001", "d41d8cd98f00b204e9800998ecf8427e",
         "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "352441C2", "024D0127", "900150983cd24fb0d6963f7d28e17f72",
         "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1'000'000, 'a'), "DC25BFBC", "15D870F9", "7707d6ae4e027c70eea2a935c2296f21",
         "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        // 4093 is no multiple of the 64-byte blocks that MD5, SHA-1 and SHA-256 work in, so
        // partial blocks must carry over from one call to the next.
        for (const size_t block : {size_t{1'000'000}, size_t{1}, size_t{4093}}) {
            // Single bytes are fed only for the short inputs, sparing a million calls.
            if (block == 1 && c.bytes.size() > 1000)
                continue;
            const ChecksumSet set = Fed(c.bytes, block);
            EXPECT_EQ(set.length, static_cast<int64_t>(c.bytes.size()));
            EXPECT_EQ(Hex32(set.crc32), c.crc32) << block;
            // For "abc" the low half is 1 + 97 + 98 + 99 = 295, or 0127, and the high half is 98 +
            // 196 + 295 = 589, or 024D.
            EXPECT_EQ(Hex32(set.adler32), c.adler32) << block;
            EXPECT_EQ(set.md5, c.md5) << block;
            EXPECT_EQ(set.sha1, c.sha1) << block;
            EXPECT_EQ(set.sha256, c.sha256) << block;
        }
    }
}
