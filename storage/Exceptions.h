// The platform's failures: each carries the message that the event loop shows to the user.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// Reason(): what the system said of the failure ("Permission denied"), shown below the message;
// empty when there is nothing to add.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message, std::string reason = {})
        : std::runtime_error(message), reason_(std::move(reason)) {}
    std::string Message() const { return what(); }
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

class EStreamError : public Exception {
    using Exception::Exception;
};
class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& path, std::string reason = {})
        : EStreamError("Cannot open file " + path, std::move(reason)) {}
};
// A file cut while it was read: what was read is no moment's contents.
class EFChangedError : public EStreamError {
public:
    explicit EFChangedError(const std::string& path)
        : EStreamError("Cannot open file " + path + ": it changed while it was read") {}
};
class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string& path, std::string reason = {})
        : EStreamError("Cannot create file " + path, std::move(reason)) {}
};
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
};
class EWriteError : public EStreamError {
public:
    explicit EWriteError(std::string reason = {})
        : EStreamError("Stream write error", std::move(reason)) {}
};
// A failed save with something more to tell than the write-error message: Notice() says it.
class EWriteNoticed : public EWriteError {
public:
    explicit EWriteNoticed(std::string notice) : notice_(std::move(notice)) {}
    const std::string& Notice() const { return notice_; }

private:
    std::string notice_;
};
// A failed save that could not put the file's old contents back either: the file may hold a mix
// of the old and the new bytes. Notice() says so to the user, and where the old contents are kept.
class EWriteDamaged : public EWriteNoticed {
public:
    using EWriteNoticed::EWriteNoticed;
};
// A save that could only be made by holding the whole contents in memory, which they are too
// large for; nothing was written.
class ETooLargeToLayOut : public EWriteNoticed {
public:
    using EWriteNoticed::EWriteNoticed;
};
// A save that found, once it had written every byte, that another program had written to the file
// its unchanged bytes were copied from: nothing was replaced.
class ESourceWrittenMeanwhile : public EWriteNoticed {
public:
    using EWriteNoticed::EWriteNoticed;
};
class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory while expanding memory stream") {}
};
class EConvertError : public Exception {
    using Exception::Exception;
};
