// The files a save makes beside the one it saves (".NAME.XXXXXXXX" and a suffix: ".tmp" for a
// new file that replaces the old one, ".bak" for an in-place save's journal, ".old" for old
// contents kept; in the state folder, ".rec" for a journal's record, and in the cache folder of
// earlier versions ".ptr" for a pointer to a journal), and the calls on folders and files that the
// save and the recovery of an interrupted one share. Every name is taken relative to an open
// folder.
#pragma once

#include "storage/FileDescriptor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace SaveFiles {

std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
std::string JoinPath(const std::string& folder, const std::string& name);
// A path that reaches the file open as fd, for the calls that take only paths.
std::string PathThrough(int fd);
// The absolute path of an open folder, as the kernel names it.
std::string PathOf(int fd);
bool SameFile(const struct stat& a, const struct stat& b);
// Whether name in folder is still the file open as fd.
bool StillNamed(int folder, const std::string& name, int fd);

// Whether name is one that a save gives its files, with suffix.
bool IsSaveFileName(const char* name, const char* suffix);
// Removes the files of one kind that ended saves left in folder: names a save makes, regular
// files owned by the user, that no running save holds locked; only in a folder of the user's own
// that no one else may write.
void RemoveLeftovers(int folder, const char* suffix);

// A file made for the save, locked while it lives, that goes away with the scope unless kept.
class TScratchFile {
public:
    TScratchFile() = default;
    ~TScratchFile();
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;

    // Makes the file in inFolder, named after after with a random part and suffix; false with
    // errno set when none can be made. The mode is taken through the umask and the folder's
    // default ACL.
    bool Create(int inFolder, const std::string& after, const char* suffix, mode_t mode);
    // Makes the file exactName in inFolder; false with errno set (EEXIST: the name is taken).
    bool CreateNamed(int inFolder, const std::string& exactName, mode_t mode);
    // Closes the file and removes it unless kept, so that the scratch file may be made again.
    void Drop();
    // Its path, as messages show it.
    std::string Shown() const;

    TFileDescriptor folder;
    TFileDescriptor file;
    TFileDescriptor lock;
    std::string name;
    bool kept = false;
};

// Copies count bytes from one file at fromOffset onto another at toOffset.
bool CopyContents(int from, int64_t fromOffset, int to, int64_t toOffset, int64_t count);
// Reads up to count bytes at offset; the count read, fewer only at the end or on an error.
int64_t ReadAt(int fd, uint8_t* into, int64_t count, int64_t offset);
// Where journals that could not stand beside their files went before the state folder took them,
// and the pointers to those that could ($XDG_CACHE_HOME/orlimo), opened; invalid when there is
// none, or it is a link, another user's, or open to others.
TFileDescriptor OpenCacheFolder();
// Where the journals that cannot stand beside their files go, and the records of every journal
// ($XDG_STATE_HOME/orlimo, or ~/.local/state/orlimo, made 0700 when missing), opened; invalid when
// it cannot be made or is a link, another user's, or open to others: a journal holds the file's
// bytes, and a record is the proof that a journal is the user's own.
TFileDescriptor OpenStateFolder();
// fsync, told to the save's step observer first.
bool Sync(int fd);
// Tells the save's step observer (a test's) that step has been reached; false when it fails it.
bool Step(const char* step, int fd = -1);
// Calls visit with the name of each entry of folder, all read first.
void ForEachEntry(int folder, const std::function<void(const std::string& name)>& visit);

} // namespace SaveFiles
