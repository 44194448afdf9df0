#include "storage/Checksums.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <future>
#include <new>

namespace {
// Below this a block is summed on the calling thread: starting threads would cost more.
constexpr size_t ParallelBlock = size_t{256} << 10;

// One of libcrypto's digests, which use the processor's SHA and vector instructions where it has
// them (Qt's own SHA-256 runs at a third of sha256sum's speed).
class Digest {
public:
    explicit Digest(const EVP_MD* kind) : context_(EVP_MD_CTX_new()) {
        if (!context_ || EVP_DigestInit_ex(context_, kind, nullptr) != 1) {
            EVP_MD_CTX_free(context_);
            throw std::bad_alloc();
        }
    }
    ~Digest() { EVP_MD_CTX_free(context_); }
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    void Add(std::span<const uint8_t> bytes) {
        (void)EVP_DigestUpdate(context_, bytes.data(), bytes.size());
    }
    std::string Hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        (void)EVP_DigestFinal_ex(context_, digest, &length);
        static constexpr char digits[] = "0123456789abcdef";
        std::string text;
        for (unsigned int i = 0; i < length; ++i) {
            text += digits[digest[i] >> 4];
            text += digits[digest[i] & 15];
        }
        return text;
    }

private:
    EVP_MD_CTX* context_;
};
} // namespace

struct TChecksummer::Hashes {
    Digest md5{EVP_md5()};
    Digest sha1{EVP_sha1()};
    Digest sha256{EVP_sha256()};
};

TChecksummer::TChecksummer()
    : hashes_(std::make_unique<Hashes>()), crc32_(static_cast<uint32_t>(crc32_z(0, nullptr, 0))),
      adler32_(static_cast<uint32_t>(adler32_z(0, nullptr, 0))) {}

TChecksummer::~TChecksummer() = default;

void TChecksummer::Add(std::span<const uint8_t> bytes) {
    length_ += static_cast<int64_t>(bytes.size());
    const auto sums = [this, bytes] {
        crc32_ = static_cast<uint32_t>(crc32_z(crc32_, bytes.data(), bytes.size()));
        adler32_ = static_cast<uint32_t>(adler32_z(adler32_, bytes.data(), bytes.size()));
    };
    if (bytes.size() < ParallelBlock) {
        sums();
        hashes_->md5.Add(bytes);
        hashes_->sha1.Add(bytes);
        hashes_->sha256.Add(bytes);
        return;
    }
    // Each digest runs on its own thread over a large block, so that all five take about as long
    // as the slowest alone.
    auto sha256 = std::async(std::launch::async, [this, bytes] { hashes_->sha256.Add(bytes); });
    auto sha1 = std::async(std::launch::async, [this, bytes, sums] {
        hashes_->sha1.Add(bytes);
        sums();
    });
    hashes_->md5.Add(bytes);
    sha1.get();
    sha256.get();
}

ChecksumSet TChecksummer::Result() {
    ChecksumSet set;
    set.length = length_;
    set.crc32 = crc32_;
    set.adler32 = adler32_;
    set.md5 = hashes_->md5.Hex();
    set.sha1 = hashes_->sha1.Hex();
    set.sha256 = hashes_->sha256.Hex();
    return set;
}

std::string Hex32(uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}
