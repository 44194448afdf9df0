/*
 * Carries a file's owner, mode, attributes and capabilities over to another open file, in the
 * order the kernel demands. TakeIdentity fills the TFileIdentity that the two later calls read
 * from; CarryOwnerAndAttributes is for the time before the contents are written,
 * RestoreModeAndPrivileges for the time after. The first two report failure as false, the last as
 * a record of what did not stick. One process-wide observer, when set, is called with the
 * descriptor after the steps that change the target.
 */
#include "storage/FileIdentity.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using Names = std::vector<std::string>;

constexpr const char* kCapability = "security.capability";

TIdentityStepObserver& StepObserver() {
    static TIdentityStepObserver observer = nullptr;
    return observer;
}

void Stepped(int fd) {
    if (StepObserver())
        StepObserver()(fd);
}

// The attributes' names; ACLs are among them (system.posix_acl_access). A file system without
// extended attributes has none.
bool ListNames(ssize_t (*list)(const void*, char*, size_t), const void* file, Names& names) {
    // The size is asked first and the list fetched second, so a list that grew in between fails
    // with ERANGE and the loop asks again. The names lie end to end, each closed by a zero byte:
    // for "user.a" and "user.bc", got is 15 and at goes 0, 7, 15.
    std::vector<char> buffer;
    for (;;) {
        const ssize_t size = list(file, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        buffer.resize(static_cast<size_t>(size));
        const ssize_t got = list(file, buffer.data(), buffer.size());
        if (got >= 0) {
            for (ssize_t at = 0; at < got; at += static_cast<ssize_t>(names.back().size()) + 1)
                names.emplace_back(buffer.data() + at);
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// The const void* lets ListNames take a path or a descriptor through one signature. listxattr
// follows links, so a /proc/self/fd/N path reaches the opened file itself.
ssize_t ListOfPath(const void* path, char* into, size_t size) {
    return ::listxattr(static_cast<const char*>(path), into, size);
}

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
            // The value may have shrunk since its size was asked.
            value.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// The new file ends with exactly the old one's attributes, the capabilities aside: those the
// folder gave it (an inherited default ACL) and the old one lacks are taken away.
bool CopyAttributes(const char* fromPath, int to) {
    Names wanted;
    Names present;
    if (!ListNames(ListOfPath, fromPath, wanted) || !ListNames(ListOfDescriptor, &to, present))
        return false;
    // Leaving the capability out of wanted also means that the second loop removes one the new
    // file already has.
    std::erase(wanted, std::string(kCapability));
    std::vector<char> value;
    for (const std::string& name : wanted) {
        if (!ValueOf(fromPath, name, value) ||
            ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
        Stepped(to);
    }
    for (const std::string& name : present) {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            ::fremovexattr(to, name.c_str()) != 0)
            return false;
    }
    return true;
}

} // namespace

bool TakeIdentity(const char* fromPath, const struct stat& info, TFileIdentity& identity) {
    identity.info = info;
    identity.capability.clear();
    if (ValueOf(fromPath, kCapability, identity.capability))
        return true;
    // A failed read can leave value sized but not filled, and an empty capability must mean that
    // there is none. The errno tested next is the one ValueOf failed with: only a missing
    // attribute or a file system without attributes counts as success.
    identity.capability.clear();
    return errno == ENODATA || errno == ENOTSUP;
}

bool CarryOwnerAndAttributes(const char* fromPath, const TFileIdentity& from, int to) {
    if (::fchown(to, from.info.st_uid, from.info.st_gid) != 0)
        return false;
    Stepped(to);
    if (!CopyAttributes(fromPath, to))
        return false;
    // Read back, so that an owner change reported as done but not applied still counts as a
    // failure.
    struct stat now {};
    return ::fstat(to, &now) == 0 && now.st_uid == from.info.st_uid &&
           now.st_gid == from.info.st_gid;
}

TPrivilegesLost RestoreModeAndPrivileges(const TFileIdentity& from, int fd) {
    // Keeps the permission, set-id and sticky bits and drops the file type that st_mode also
    // holds.
    const mode_t wanted = from.info.st_mode & 07777;
    // The capability first: setting it is itself no write, but a change of mode after it keeps it.
    if (!from.capability.empty())
        (void)::fsetxattr(fd, kCapability, from.capability.data(), from.capability.size(), 0);
    (void)::fchmod(fd, wanted);
    Stepped(fd);

    TPrivilegesLost lost;
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        // With nothing to compare, the result must not look like a full success, so Any() is made
        // true.
        lost.otherModeBits = true;
        return lost;
    }
    const mode_t kept = now.st_mode & 07777;
    lost.setUserId = (wanted & S_ISUID) && !(kept & S_ISUID);
    lost.setGroupId = (wanted & S_ISGID) && !(kept & S_ISGID);
    // The set-id bits are masked out because they have flags of their own: wanted 04755 and kept
    // 0755 sets setUserId but leaves otherModeBits false.
    lost.otherModeBits =
        (kept & ~mode_t{S_ISUID | S_ISGID}) != (wanted & ~mode_t{S_ISUID | S_ISGID});
    if (!from.capability.empty()) {
        // The spare room lets a somewhat longer value be read whole and fail on its length; a read
        // that fails gives -1, which differs from the length too.
        std::vector<char> value(from.capability.size() + 64);
        const ssize_t got = ::fgetxattr(fd, kCapability, value.data(), value.size());
        lost.capability =
            got != static_cast<ssize_t>(from.capability.size()) ||
            std::memcmp(value.data(), from.capability.data(), from.capability.size()) != 0;
    }
    return lost;
}

void SetIdentityStepObserver(TIdentityStepObserver observer) {
    StepObserver() = observer;
}
