#include "document/FileIdentity.h"

#include <sys/stat.h>

namespace {

int64_t Nanoseconds(const struct timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

FileIdentity FileIdentity::Of(const struct stat& status) {
    return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
            static_cast<int64_t>(status.st_size), Nanoseconds(status.st_mtim),
            Nanoseconds(status.st_ctim),          static_cast<uint64_t>(status.st_nlink)};
}

FileIdentity FileIdentity::AtPath(const std::string& path) {
    struct stat status {};
    // Only regular files open, so anything else standing at the path counts as no file.
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return Of(status);
}
