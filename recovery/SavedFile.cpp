/*
 * Tells whether a file on disk is still the one a save made, by hashing chosen stretches of it
 * rather than all its bytes. FingerprintWindows picks the stretches, Fingerprint hashes them
 * through a reader its caller supplies, and FileIsSaved repeats that hash over the recorded
 * windows once identity and size agree. SavedSteps puts the question to a journal's Saved records,
 * newest first.
 */
#include "recovery/SavedFile.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {
constexpr int64_t kPage = 4096;
constexpr int64_t kSpreadPages = 16;
// More windows than this are joined over their gaps: a record names every one.
constexpr size_t kMostWindows = 64;

// Sorted windows, those that touch or overlap (or lie less than gap apart) made one.
std::vector<ByteWindow> Joined(std::vector<ByteWindow> windows, int64_t gap) {
    std::sort(windows.begin(), windows.end(),
              [](const ByteWindow& a, const ByteWindow& b) { return a.at < b.at; });
    std::vector<ByteWindow> joined;
    for (const ByteWindow& window : windows) {
        if (window.length <= 0)
            continue;
        // A distance equal to gap joins too: with gap 0, {0, 4096} and {4096, 4096} become {0,
        // 8192}. The max keeps the end of a window that encloses the next one.
        if (!joined.empty() && window.at - (joined.back().at + joined.back().length) <= gap) {
            const int64_t end =
                std::max(joined.back().at + joined.back().length, window.at + window.length);
            joined.back().length = end - joined.back().at;
        } else {
            joined.push_back(window);
        }
    }
    return joined;
}
} // namespace

std::vector<ByteWindow> FingerprintWindows(int64_t size, std::span<const ByteWindow> changed) {
    std::vector<ByteWindow> windows(changed.begin(), changed.end());
    for (int64_t page = 0; page <= kSpreadPages; ++page) {
        // With 1,052,672 bytes the pages start 65,536 apart. In a file shorter than a page the
        // product is never positive, so each window is the whole file and Joined leaves one.
        const int64_t at = std::max<int64_t>(0, (size - kPage) / kSpreadPages * page);
        windows.push_back({at, std::min(kPage, size - at)});
    }
    for (ByteWindow& window : windows) {
        // at is clamped first because length is measured from it. A stretch wholly past size gets
        // length 0, which Joined drops.
        window.at = std::clamp<int64_t>(window.at, 0, size);
        window.length = std::clamp<int64_t>(window.length, 0, size - window.at);
    }
    int64_t gap = 0;
    std::vector<ByteWindow> joined = Joined(std::move(windows), gap);
    while (joined.size() > kMostWindows) {
        gap = std::max<int64_t>(kPage, gap * 2);
        joined = Joined(std::move(joined), gap);
    }
    return joined;
}

std::optional<uint64_t> Fingerprint(std::span<const ByteWindow> windows, const ReadBytes& read) {
    std::vector<uint8_t> buffer;
    uLong crc = crc32(0L, Z_NULL, 0);
    uLong adler = adler32(0L, Z_NULL, 0);
    for (const ByteWindow& window : windows) {
        for (int64_t done = 0; done < window.length;) {
            const int64_t part = std::min<int64_t>(window.length - done, int64_t{1} << 20);
            buffer.resize(static_cast<size_t>(part));
            if (!read(window.at + done, buffer))
                return std::nullopt;
            crc = crc32_z(crc, buffer.data(), buffer.size());
            adler = adler32_z(adler, buffer.data(), buffer.size());
            done += part;
        }
    }
    // Only the bytes are hashed, not their offsets, so fingerprints compare only over the same
    // windows. No windows give 1: CRC 0 above, Adler's starting 1 below.
    return (uint64_t{crc} << 32) | (adler & 0xffffffffu);
}

bool FileIsSaved(const SavedFile& saved) {
    // O_NONBLOCK keeps open from waiting on a FIFO, which S_ISREG then turns away. Checks and
    // reads share fd, so a rename meanwhile cannot mix two files.
    const int fd = open(saved.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    bool same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                static_cast<uint64_t>(info.st_dev) == saved.device &&
                static_cast<uint64_t>(info.st_ino) == saved.inode && info.st_size == saved.size;
    if (same) {
        const std::optional<uint64_t> fingerprint =
            Fingerprint(saved.windows, [fd](int64_t at, std::span<uint8_t> into) {
                size_t done = 0;
                while (done < into.size()) {
                    const ssize_t got = pread(fd, into.data() + done, into.size() - done,
                                              static_cast<off_t>(at) + static_cast<off_t>(done));
                    if (got <= 0)
                        return false;
                    done += static_cast<size_t>(got);
                }
                return true;
            });
        same = fingerprint == saved.fingerprint;
    }
    close(fd);
    return same;
}

size_t SavedSteps(const std::vector<JournalStep>& steps, SavedFile* saved) {
    for (size_t index = steps.size(); index-- > 0;) {
        if (steps[index].kind != journal::RecordKind::Saved || !FileIsSaved(steps[index].saved))
            continue;
        if (saved)
            *saved = steps[index].saved;
        // The Saved record itself is counted: for Replace, Saved, Replace with a matching file the
        // answer is 2.
        return index + 1;
    }
    return 0;
}
