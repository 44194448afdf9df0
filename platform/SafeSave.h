// Saving a whole file so that a failed save keeps the old file whole, and a successful one keeps
// the file what it was: the same file behind every name and link, with its owner, group, mode,
// ACLs, extended attributes and file capabilities.
#pragma once

#include "platform/FilePath.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Told the count of bytes written so far, after each of a save's large writes.
using TSaveProgress = std::function<void(int64_t done)>;

// Makes count bytes the whole contents of the file at path (of its target, for a symlink).
// The path's folders are walked by the kernel; a symlink at its end is followed hop by hop
// relative to the folder it stands in, never one that another user planted in a shared sticky
// folder (the kernel's own rule for protected symlinks). Ordinarily a new file in the same
// folder, given the old one's identity, is renamed over it; where the new file could not be the
// same file (a second hard link, a folder the user cannot write, an owner or attribute the user
// cannot give, a file mounted over the name), the file is rewritten in place (see InPlaceSave.h):
// the old bytes of what changes are journaled first, and put back if the write fails or, should
// the program end part-way, by RecoverInterruptedSaves.
// Raises EFCreateError when the file cannot be made, is no regular file (a folder, a device, a
// FIFO, a socket: never replaced), or exists and the user may not write it; EWriteError when
// writing fails, the file then staying as it was, with no temporary or backup file left behind;
// EWriteDamaged when even putting the old contents back failed.
// Returns what the user should hear of a save that succeeded but could not keep all of the
// file's identity (its set-id bits, its capabilities); empty when all was kept.
std::string SaveFileSafely(const TFilePath& path, const uint8_t* bytes, int64_t count,
                           const TSaveProgress& progress = {});

// Contents that need not lie in one run of memory: count bytes that read copies, from any offset,
// into a buffer; whole, when set, holds them all in one run instead.
struct TSaveSource {
    int64_t count = 0;
    const uint8_t* whole = nullptr;
    std::function<void(int64_t at, uint8_t* into, int64_t length)> read;
};
// The same save of such contents. The rename path streams them; the in-place path, which compares
// them with the old file where they lie, lays them out in one run first.
std::string SaveFileSafely(const TFilePath& path, const TSaveSource& contents,
                           const TSaveProgress& progress = {});

// The file a save of path would write: path itself, or the file its symlinks lead to (as an
// absolute path). For the questions that must name what will really be overwritten.
TFilePath FileWrittenBy(const TFilePath& path);

// Rolls back the in-place saves that ended part-way (the program killed or crashed) whose
// journals stand in the folder of file or in the cache folder (or are pointed to from there);
// each entry tells the user what was
// done: the old contents put back, or where they are kept when they could not be.
std::vector<std::string> RecoverInterruptedSaves(const TFilePath& file);
// The same at the start, for every journal the cache folder holds or points to.
std::vector<std::string> RecoverInterruptedSaves();

// Removes, from the folder of file, the temporary files that saves of ended processes left
// behind: only names that a save makes, owned by the user, and held by no running save.
void RemoveLeftoverSaveFiles(const TFilePath& file);
