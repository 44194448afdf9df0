// Saving a whole file so that a failed save keeps the old file whole, and a successful one keeps
// the file what it was: the same file behind every name and link, with its owner, group, mode,
// ACLs and extended attributes.
#pragma once

#include "platform/FilePath.h"

#include <cstdint>
#include <functional>

// Told the count of bytes written so far, after each of a save's large writes.
using TSaveProgress = std::function<void(int64_t done)>;

// What a save writes, count bytes in all: blocks hands them, in order, to write, and returns
// false when write did (the write failed) or when it could not give them all.
struct TSaveContents {
    using TWrite = std::function<bool(const uint8_t* bytes, int64_t count)>;
    int64_t count = 0;
    std::function<bool(const TWrite& write)> blocks;
};

// Makes count bytes the whole contents of the file at path (of its target, for a symlink).
// Ordinarily a new file in the same folder, given the old one's identity, is renamed over it;
// where the new file could not be the same file (a second hard link, a folder the user cannot
// write, an owner or attribute the user cannot give), the file is rewritten in place after its
// old contents have been copied aside, and they are put back if the write fails. Raises
// EFCreateError when the file cannot be made or is no regular file (a folder, a device, a FIFO,
// a socket: never replaced), EWriteError when writing fails; the file then stays as it was, and
// no temporary or backup file is left behind.
void SaveFileSafely(const TFilePath& path, const uint8_t* bytes, int64_t count,
                    const TSaveProgress& progress = {});
// The same, for contents given block by block.
void SaveFileSafely(const TFilePath& path, const TSaveContents& contents,
                    const TSaveProgress& progress = {});
