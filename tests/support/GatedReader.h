// A file reader that a test steers: the worker's read at a chosen offset waits at a gate until
// the test opens it, and a read reaching a chosen offset fails. Installed as the opener of every
// file while it lives, together with small limits, so that small files go behind the window.
#pragma once

#include "storage/BackgroundLimits.h"
#include "storage/RandomAccessFile.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

class ReaderControl {
public:
    static constexpr int64_t kChunk = 4096;

    ReaderControl();
    ~ReaderControl();
    ReaderControl(const ReaderControl&) = delete;
    ReaderControl& operator=(const ReaderControl&) = delete;

    // The read that covers offset (past the first chunk) waits at a gate until OpenGate.
    void GateAt(int64_t offset);
    // Waits until a read stands at the gate; false after a few seconds without.
    bool WaitAtGate();
    void OpenGate();
    // Reads that reach offset raise the read error, in every file opened from now on.
    void FailAt(int64_t offset) { failAt_ = offset; }
    // Bytes served so far, by every reader.
    int64_t Served() const { return served_; }

    // Called by the readers.
    void BeforeRead(int64_t offset, int64_t count);
    void Served(int64_t count) { served_ += count; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t gateAt_ = -1;
    bool atGate_ = false;
    bool gateOpen_ = false;
    std::atomic<int64_t> failAt_{-1};
    std::atomic<int64_t> served_{0};
    TBackgroundLimits saved_;
};
