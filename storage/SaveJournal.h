// The in-place saves' journal, shared by the saves that write one and by the recovery that rolls
// back a save that ended part-way.
#pragma once

#include "storage/SaveFiles.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace SaveFiles {

// The in-place save's journal, ".NAME.XXXXXXXX.bak": the old bytes of each stretch of the file
// that the save changes (or cuts off), then a trailer naming the file, its identity, its old size,
// the stretches and the state of the save, so that a save that ended part-way (the program killed
// or crashed) is rolled back at the next start or at the next open of the file. Only what differs
// is copied aside and written, so that a save of a few edits costs a read of the file, not two
// writes of it. The trailer ends in its own length and a mark, so that it is found from the end.
// A journal stands beside its file, where others may plant or rename files: it is acted on only
// when its record in the user's own state folder (SaveRecord.h) names it and its checksum; the
// record is also what the next start finds it by.
enum : char { kSaving = 'S', kSaved = 'D' };

// More stretches than this are taken as one, from the first to the end of the last.
constexpr size_t kMostStretches = 512;

// The new bytes are fingerprinted page by page, the unit in which a killed write stops, so that
// the roll-back can tell the file as the save left it from one another program wrote to since.
constexpr int64_t kPage = 4096;

uint64_t PageHash(const uint8_t* bytes, size_t count);

struct TStretch {
    int64_t offset = 0;
    int64_t length = 0;
};

struct TJournal {
    char state = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t newSize = 0;
    mode_t mode = 0;
    std::vector<TStretch> stretches;
    // The fingerprints of the new bytes' pages within the stretches, in order.
    std::vector<uint64_t> pages;
    std::string path;
    // Where the state byte stands in the journal.
    int64_t stateAt = 0;

    int64_t Kept() const {
        int64_t kept = 0;
        for (const TStretch& stretch : stretches)
            kept += stretch.length;
        return kept;
    }
    // Whether the journal holds every old byte, so that it is a copy of the whole old file.
    bool Whole() const {
        return size == 0 || (stretches.size() == 1 && stretches[0].length == size);
    }
};

// Calls visit(offset, length, written) for each page of the stretches, in order: those below
// newSize, that the save writes, and those past it, that the save cuts off.
template <typename Visit>
bool ForEachPage(const std::vector<TStretch>& stretches, int64_t newSize, Visit visit) {
    for (const TStretch& stretch : stretches) {
        const int64_t end = stretch.offset + stretch.length;
        for (int64_t offset = stretch.offset; offset < end;) {
            const bool written = offset < newSize;
            const int64_t length =
                std::min(kPage, (written ? std::min(end, newSize) : end) - offset);
            if (!visit(offset, length, written))
                return false;
            offset += length;
        }
    }
    return true;
}

// The fingerprints of the new bytes' pages within the stretches.
std::vector<uint64_t> NewPageHashes(const std::vector<TStretch>& stretches, const uint8_t* bytes,
                                    int64_t count);

// Reads the journal open as fd, fileSize bytes long; false when it holds no finished trailer.
bool ReadJournal(int fd, int64_t fileSize, TJournal& journal);
// Sets the save's state in the journal.
bool MarkJournal(int fd, const TJournal& journal, char state);

// The folder's own entries on the disk: a power cut must not take the name of a journal whose
// file's bytes it left written. A file system that syncs no folder has nothing to do.
bool SyncFolder(int folder);

// The journal's record in the state folder (see SaveRecord.h), the old bytes of the stretches
// and the trailer, and the record made ready with the journal's checksum: all on the disk before
// the file is touched. The record lives as long as record; the journal as long as journal, which
// must end first. Raises EWriteNoticed when the state folder cannot be used: without a record,
// a journal is never acted on, so the file is not written in place.
void MakeJournal(int folder, const std::string& name, const std::string& shown, int old,
                 const struct stat& info, const std::vector<TStretch>& stretches,
                 const std::vector<uint64_t>& pages, int64_t count, TScratchFile& journal,
                 TScratchFile& record, TJournal& written);

// Whether each page of the stretches in the file open as fd holds its old bytes or its new ones
// (past the new size: its old bytes or nothing), as the save left it when it ended; false when
// another program has written to the file since, whose work a roll-back would undo.
bool AsTheSaveLeftIt(int journalFd, const TJournal& journal, int fd);

// A file's access and modification times, in nanoseconds.
struct TFileTimes {
    int64_t accessedNs = 0;
    int64_t modifiedNs = 0;
    static TFileTimes Of(const struct stat& info);
};

// Puts the journal's old bytes and length back into the file open as fd, and its times: nothing
// else (its mode, owner and attributes are the file's own, whatever the journal says).
bool RollBack(int journalFd, const TJournal& journal, int fd, const TFileTimes& times);

// When a file cannot be rolled back, its old contents are kept as a plain copy under a name of
// their own (".NAME.XXXXXXXX.old", which no sweep removes) beside the journal: the journal itself,
// when it holds them all; else the file's unchanged bytes (file, open for reading, or -1 when it
// is not the file any more) with the journal's laid over them. The copy's path, or empty when none
// could be made; the journal goes once the copy stands.
std::string KeepOldContents(int folder, const std::string& name, int journalFd,
                            const TJournal& journal, int file);

} // namespace SaveFiles
