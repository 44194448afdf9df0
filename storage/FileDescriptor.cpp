/*
 * Closes an owned descriptor once, and repeats read or pwrite until the count is done, a read
 * meets the file's end or a call fails.
 */
#include "storage/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {
// Large enough that the calls cost nothing beside the copying, small enough to show progress.
constexpr int64_t kWriteChunk = int64_t{16} << 20;
} // namespace

TFileDescriptor::~TFileDescriptor() {
    (void)Close();
}

bool TFileDescriptor::Close() {
    if (fd_ < 0)
        return true;
    const int result = ::close(fd_);
    // Forgotten whatever close returned: on Linux the number is free even after EINTR, and closing
    // it again could hit another file.
    fd_ = -1;
    return result == 0 || errno == EINTR;
}

int64_t ReadFully(int fd, uint8_t* into, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, into + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool WriteFully(int fd, const uint8_t* bytes, int64_t count, int64_t offset,
                const std::function<void(int64_t done)>& progress) {
    int64_t done = 0;
    while (done < count) {
        // 40 MiB goes out as 16, 16 and 8 MiB, unless a write falls short.
        const int64_t piece = std::min(count - done, kWriteChunk);
        const ssize_t n = ::pwrite(fd, bytes + done, static_cast<size_t>(piece), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of nothing sets no errno, so the caller is told the disk is full.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
        if (progress)
            progress(done);
    }
    return true;
}
