#include "storage/SystemReason.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

std::string SystemReason(int errorNumber) {
    if (errorNumber == EISDIR)
        return "Is a folder";
    char text[256] = {};
    // The GNU strerror_r: it returns the text, in text or in a static string of its own.
    return ::strerror_r(errorNumber, text, sizeof text);
}

std::string NotAFileReason(unsigned mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "Is a folder";
    if (S_ISFIFO(mode))
        return "Is a FIFO (a named pipe), not a file";
    if (S_ISSOCK(mode))
        return "Is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "Is a device, not a file";
    return "Is not a file";
}
