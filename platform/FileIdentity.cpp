#include "platform/FileIdentity.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The attributes' names; ACLs are among them (system.posix_acl_access). A file system without
// extended attributes has none.
bool ListNames(ssize_t (*list)(const void*, char*, size_t), const void* file, Names& names) {
    std::vector<char> buffer;
    for (;;) {
        const ssize_t size = list(file, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        buffer.resize(static_cast<size_t>(size));
        const ssize_t got = list(file, buffer.data(), buffer.size());
        if (got >= 0) {
            // The names lie end to end, each closed by a zero byte: "user.a" and "user.bc" fill 15
            // bytes, read at offsets 0 and 7.
            for (ssize_t at = 0; at < got; at += static_cast<ssize_t>(names.back().size()) + 1)
                names.emplace_back(buffer.data() + at);
            return true;
        }
        // ERANGE means the list outgrew the buffer since it was measured, so it is measured again.
        if (errno != ERANGE)
            return false;
    }
}

ssize_t ListOfPath(const void* path, char* into, size_t size) {
    return ::listxattr(static_cast<const char*>(path), into, size);
}

// The untyped pointer leads to the descriptor here and to the path's characters in ListOfPath, so
// that ListNames can serve both.
ssize_t ListOfDescriptor(const void* fd, char* into, size_t size) {
    return ::flistxattr(*static_cast<const int*>(fd), into, size);
}

bool ValueOf(const char* path, const std::string& name, std::vector<char>& value) {
    for (;;) {
        const ssize_t size = ::getxattr(path, name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = ::getxattr(path, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            // The value may have shrunk since it was measured; only the bytes read count.
            value.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// The new file ends with exactly the old one's attributes: those the folder gave it (an inherited
// default ACL) and the old one lacks are taken away.
bool CopyAttributes(const char* fromPath, int to) {
    Names wanted;
    Names present;
    if (!ListNames(ListOfPath, fromPath, wanted) || !ListNames(ListOfDescriptor, &to, present))
        return false;
    std::vector<char> value;
    for (const std::string& name : wanted) {
        if (!ValueOf(fromPath, name, value) ||
            ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    for (const std::string& name : present) {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            ::fremovexattr(to, name.c_str()) != 0)
            return false;
    }
    return true;
}

} // namespace

bool CarryIdentity(const char* fromPath, const struct stat& from, int to) {
    // The owner first, since a change of owner clears the set-id bits that the mode then restores.
    if (::fchown(to, from.st_uid, from.st_gid) != 0 || ::fchmod(to, from.st_mode & 07777) != 0 ||
        !CopyAttributes(fromPath, to))
        return false;
    // The system may drop a bit without an error (a set-group-id bit for a group not the user's).
    struct stat now {};
    return ::fstat(to, &now) == 0 && now.st_uid == from.st_uid && now.st_gid == from.st_gid &&
           (now.st_mode & 07777) == (from.st_mode & 07777);
}
