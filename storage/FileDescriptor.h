// A file descriptor owned for the length of a scope, and the whole-buffer reads and writes that
// the file loading and saving share.
#pragma once

#include <cstdint>
#include <functional>

class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd = -1) : fd_(fd) {}
    ~TFileDescriptor();
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    // Takes fd in place of the one held, which is closed.
    void Reset(int fd) {
        (void)Close();
        fd_ = fd;
    }
    int Get() const { return fd_; }
    // Gives the descriptor up without closing it.
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    bool Valid() const { return fd_ >= 0; }
    // Closes now; false when the close reported an error (a write that did not reach the disk).
    bool Close();

private:
    int fd_;
};

// Reads from the file's current offset until count bytes or its end; the count read, or -1 with
// errno set.
int64_t ReadFully(int fd, uint8_t* into, int64_t count);
// Writes all count bytes at offset in large writes, telling progress the bytes done after each;
// false with errno set when one fails.
bool WriteFully(int fd, const uint8_t* bytes, int64_t count, int64_t offset,
                const std::function<void(int64_t done)>& progress);
