#include "platform/win/RuntimeFolder.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string BaseFolder(const std::string& leaf) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return std::string(runtime) + "/" + leaf;
    return "/tmp/" + leaf + "-" + std::to_string(geteuid());
}

// Another user's folder, or one others may enter, could be used to forge or read our state.
bool OwnedPrivateFolder(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

std::string UserRuntimeFolder(const std::string& leaf) {
    const std::string path = BaseFolder(leaf);
    (void)mkdir(path.c_str(), 0700);
    return OwnedPrivateFolder(path) ? path : std::string();
}
