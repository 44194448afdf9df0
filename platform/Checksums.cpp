/*
 * Feeds one stream of bytes, piece by piece, into several digests and a length count at once, so
 * the data is read a single time. The two zlib sums are plain numbers handed back in for the next
 * piece, while the Qt hashes keep their own running state behind a pointer.
 */
#include "platform/Checksums.h"

#include <QCryptographicHash>

#include <zlib.h>

#include <algorithm>
#include <cstdio>

struct TChecksummer::Hashes {
    QCryptographicHash md5{QCryptographicHash::Md5};
    QCryptographicHash sha1{QCryptographicHash::Sha1};
    QCryptographicHash sha256{QCryptographicHash::Sha256};
};

// zlib gives its own starting values for a null buffer, 0 for CRC-32 and 1 for Adler-32, which are
// also the sums of an empty stream.
TChecksummer::TChecksummer()
    : hashes_(std::make_unique<Hashes>()), crc32_(static_cast<uint32_t>(crc32_z(0, nullptr, 0))),
      adler32_(static_cast<uint32_t>(adler32_z(0, nullptr, 0))) {}

TChecksummer::~TChecksummer() = default;

void TChecksummer::Add(std::span<const uint8_t> bytes) {
    length_ += static_cast<int64_t>(bytes.size());
    crc32_ = static_cast<uint32_t>(crc32_z(crc32_, bytes.data(), bytes.size()));
    adler32_ = static_cast<uint32_t>(adler32_z(adler32_, bytes.data(), bytes.size()));
    // Qt's hashes take their length as a qsizetype: whole spans fit, on every 64-bit build.
    const QByteArrayView view(reinterpret_cast<const char*>(bytes.data()),
                              static_cast<qsizetype>(bytes.size()));
    hashes_->md5.addData(view);
    hashes_->sha1.addData(view);
    hashes_->sha256.addData(view);
}

ChecksumSet TChecksummer::Result() {
    ChecksumSet set;
    set.length = length_;
    set.crc32 = crc32_;
    set.adler32 = adler32_;
    set.md5 = hashes_->md5.result().toHex().toStdString();
    set.sha1 = hashes_->sha1.result().toHex().toStdString();
    set.sha256 = hashes_->sha256.result().toHex().toStdString();
    return set;
}

// Pads to eight upper-case digits, so 0xAB becomes "000000AB"; the hashes' toHex writes lower
// case.
std::string Hex32(uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}
