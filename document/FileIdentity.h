// Which file stood at a path, and as what: the one form in which the load, the on-demand source,
// the save, the journals and the watch take a file's identity. A file replaced, rewritten or
// touched by another program since differs in one of its fields.
#pragma once

#include <cstdint>
#include <string>

struct stat;

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1; // -1: no file known
    int64_t modifiedNs = 0;
    int64_t changedNs = 0; // the status change time
    // How many names the file has, beside its identity and no part of it: a status change that
    // only added or took away a name left the bytes as they were.
    uint64_t links = 0;

    bool Known() const { return size >= 0; }
    static FileIdentity Of(const struct stat& status);
    // The regular file at path (native bytes); none known for anything else standing there.
    static FileIdentity AtPath(const std::string& path);
    // The same file holding the same bytes as far as its times tell, its status change aside.
    bool SameContents(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs;
    }
    friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
        return a.SameContents(b) && a.changedNs == b.changedNs;
    }
};
