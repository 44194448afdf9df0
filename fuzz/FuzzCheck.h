// What every fuzz target shares: the entry point it defines, the check that stops a run on a
// broken property, and a reader that splits one input into the values a target needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A property that does not hold stops the run, so libFuzzer keeps the input and the replay
// fails.
inline void Require(bool holds, const char* property) {
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::fflush(stderr);
    std::abort();
}

// A message as an exception carries it: up to its first zero byte.
inline std::string AsCString(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

// Takes values from the front of a fuzz input; once it is used up every value reads as 0.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ == size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint64_t Bits(int bytes) {
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | Byte();
        return value;
    }
    // Up to limit bytes; a byte of 0xFF after the first ends the text early, so that one input
    // can hold several texts.
    std::string Text(size_t limit) {
        std::string text;
        while (text.size() < limit && at_ < size_) {
            const uint8_t byte = data_[at_++];
            if (byte == 0xFF && !text.empty())
                break;
            text.push_back(static_cast<char>(byte));
        }
        return text;
    }
    std::string Rest() {
        std::string rest(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
        at_ = size_;
        return rest;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
