// Where a document's unchanged bytes come from: a file as it was opened, or memory. A source
// never changes; it may be read from any thread at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

// A source's bytes could not be read (the file gave an error, or it was cut short under us).
class SourceReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FileBlockSource;

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual int64_t Size() const = 0;
    // Copies the bytes from at on into into, as many as the source holds up to into.size(), and
    // returns their count: 0 at or past the end. Raises SourceReadError.
    virtual size_t Read(int64_t at, std::span<uint8_t> into) const = 0;
    // The source's bytes where they already lie in memory, so readers can look at them in place;
    // nullptr for a source read on demand.
    virtual const uint8_t* Memory() const { return nullptr; }
    // The file the bytes are read from on demand, for a save that writes over it; none for
    // bytes that are not read from a file.
    virtual const FileBlockSource* File() const { return nullptr; }
};
