// Saving a whole file so that a failed save keeps the old file whole, and a successful one keeps
// the file what it was: the same file behind every name and link, with its owner, group, mode,
// ACLs, extended attributes and file capabilities.
#pragma once

#include "document/FileIdentity.h"
#include "storage/FilePath.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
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

struct TSaveRange {
    int64_t at = 0;
    int64_t length = 0;
};

// Contents that need not lie in one run of memory: count bytes that read copies, from any offset,
// into a buffer; whole, when set, holds them all in one run instead.
struct TSaveSource {
    int64_t count = 0;
    const uint8_t* whole = nullptr;
    std::function<void(int64_t at, uint8_t* into, int64_t length)> read;

    // When the contents were read from a file: that file as it stood then (or at their last
    // save), and, when their length is its length, the ranges outside which every byte is the
    // file's own byte at that offset (in order, none overlapping). A save to that very file,
    // unchanged since, then writes only those ranges, in place, behind a journal.
    FileIdentity opened;
    std::optional<std::vector<TSaveRange>> changed;
    // Where the contents read bytes from a file (-1 for none): runs tells which of a range's
    // bytes are that file's own, at which offset, so that they are copied file to file. When it
    // is the file the save writes over, keepOld is given each stretch's old bytes before the
    // stretch is written, so that reads of the file by the contents still find the old ones.
    int sourceFd = -1;
    std::function<void(int64_t at, int64_t length,
                       const std::function<void(int64_t at, int64_t length, int64_t from)>& run)>
        runs;
    std::function<void(int64_t at, const uint8_t* old, int64_t length)> keepOld;
    // Whether the file that sourceFd reads is still the one the contents read bytes from, with
    // no other program's write since: asked once every byte is written, before the new file
    // replaces anything (a save that finds otherwise raises ESourceWrittenMeanwhile). Unset: the
    // contents read no file, or need no asking.
    std::function<bool()> sourceUnchanged;
    // Told the identity of the file as the save left it, once the save has succeeded.
    std::function<void(const FileIdentity& saved)> saved;
    // Told, just before the new bytes become the file's (its rename, or the first write in
    // place), which file will hold them: its device and inode, and their count. What it raises
    // stops the save, as a failed write does.
    std::function<void(const FileIdentity& file)> committing;
};
// The same save of such contents. The rename path streams them; the in-place path, which compares
// them with the old file where they lie, lays them out in one run first (only up to a quarter of
// the machine's memory: beyond that the save is refused with ETooLargeToLayOut).
std::string SaveFileSafely(const TFilePath& path, const TSaveSource& contents,
                           const TSaveProgress& progress = {});

// The in-place save's stretches of changed bytes are at most this much in all: their old bytes
// and their new ones are held in memory while they are written.
constexpr int64_t kMostChangedInPlace = int64_t{64} << 20;

// Lets a test stop a save at a named step, or fail it there: "sync" before every fsync (with the
// fd), "allocated" once the new file has its size, "journal-synced" once the journal is on the
// disk, "range-written" after each range written in place, "file-synced" after the file's fsync,
// "renamed" once the new file has its name (its result ignored).
// Returning false fails the step as if its system call had failed. nullptr for none.
using TSaveStepObserver = bool (*)(const char* step, int fd);
void SetSaveStepObserver(TSaveStepObserver observer);

// The file a save of path would write: path itself, or the file its symlinks lead to (as an
// absolute path). For the questions that must name what will really be overwritten.
TFilePath FileWrittenBy(const TFilePath& path);

// Rolls back the in-place saves that ended part-way (the program killed or crashed) whose
// journals stand in the folder of file or in the state folder, or are named by a record there.
// A journal is acted on only when its record in the user's own state folder names its identity
// and its checksum: one with no record, another user's, one with a second name or one whose bytes
// differ from the record's is never used, and is told of, with its place. Each entry tells the
// user what was done: the old contents put back, where they are kept when they could not be, or
// which journal was found and not used.
std::vector<std::string> RecoverInterruptedSaves(const TFilePath& file);
// The same at the start, for every journal the state folder holds or names (and the cache folder
// of earlier versions).
std::vector<std::string> RecoverInterruptedSaves();

// Whether the file now is the file before, as a roll-back of a save begun on it left it: its
// bytes, length and times put back, only its status change time moved by the roll-back's own
// writes, and nothing changed since. Only a note in the user's own state folder tells so.
bool RolledBackTo(const FileIdentity& before, const FileIdentity& now);
// Forgets the roll-back of file (its device and inode), once what it was noted for is dealt with.
void ForgetRollBack(const FileIdentity& file);
// Forgets the roll-backs of every file but files: no unsaved changes are kept for the others.
void ForgetRollBacksBut(const std::vector<FileIdentity>& files);

// Removes, from the folder of file, the temporary files that saves of ended processes left
// behind: only names that a save makes, owned by the user, and held by no running save. A save
// does it, and the roll-back of interrupted saves before an Open.
void RemoveLeftoverSaveFiles(const TFilePath& file);
