#include "storage/InPlaceSave.h"

#include "storage/Exceptions.h"
#include "storage/FileDescriptor.h"
#include "storage/FileIdentity.h"
#include "storage/SaveFiles.h"
#include "storage/SaveJournal.h"
#include "storage/SaveRecord.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace SaveFiles;

namespace {

// The files are compared in blocks of this size; a changed block is a stretch, or part of one.
constexpr int64_t kCompareBlock = int64_t{64} << 10;

// The stretches of the old file (open as fd, of size oldSize) that the new bytes change, and
// the part the new size cuts off; false when the old file cannot be read.
bool ChangedStretches(int fd, int64_t oldSize, const uint8_t* bytes, int64_t count,
                      std::vector<TStretch>& stretches) {
    const auto add = [&](int64_t offset, int64_t length) {
        if (!stretches.empty() && stretches.back().offset + stretches.back().length == offset)
            stretches.back().length += length;
        else
            stretches.push_back({offset, length});
    };
    std::vector<uint8_t> buffer(size_t{1} << 20);
    const int64_t common = std::min(oldSize, count);
    for (int64_t at = 0; at < common;) {
        const int64_t piece = std::min(static_cast<int64_t>(buffer.size()), common - at);
        if (ReadAt(fd, buffer.data(), piece, at) != piece)
            return false;
        for (int64_t block = 0; block < piece; block += kCompareBlock) {
            const int64_t length = std::min(kCompareBlock, piece - block);
            if (std::memcmp(buffer.data() + block, bytes + at + block,
                            static_cast<size_t>(length)) != 0)
                add(at + block, length);
        }
        at += piece;
    }
    if (oldSize > count)
        add(count, oldSize - count);
    if (stretches.size() > kMostStretches) {
        const TStretch first = stretches.front();
        const TStretch last = stretches.back();
        stretches = {{first.offset, last.offset + last.length - first.offset}};
    }
    return true;
}

// Writes the new bytes over the changed stretches and past the old end, telling progress the
// offset reached.
bool WriteStretches(int fd, const std::vector<TStretch>& stretches, int64_t oldSize,
                    const uint8_t* bytes, int64_t count, const TSaveProgress& progress) {
    std::vector<TStretch> writes;
    for (const TStretch& stretch : stretches) {
        if (stretch.offset < count)
            writes.push_back({stretch.offset, std::min(stretch.length, count - stretch.offset)});
    }
    if (count > oldSize) {
        if (!writes.empty() && writes.back().offset + writes.back().length == oldSize)
            writes.back().length += count - oldSize;
        else
            writes.push_back({oldSize, count - oldSize});
    }
    for (const TStretch& write : writes) {
        const auto told = [&](int64_t done) {
            if (progress)
                progress(write.offset + done);
        };
        if (!WriteFully(fd, bytes + write.offset, write.length, write.offset, told))
            return false;
    }
    if (::ftruncate(fd, count) != 0)
        return false;
    if (progress)
        progress(count);
    return true;
}

} // namespace

namespace {

// After a failed write: the old bytes put back, or, when even that fails, a copy of the old
// contents kept and the user told where.
[[noreturn]] void PutBackAndThrow(int out, int in, const TFileIdentity& identity,
                                  const std::string& shown, TScratchFile& journal,
                                  TScratchFile& record, const TJournal& written) {
    const bool restored = RollBack(journal.file.Get(), written, out, TFileTimes::Of(identity.info));
    (void)RestoreModeAndPrivileges(identity, out);
    if (restored) {
        NoteRollBack(FileIdentity::Of(identity.info), out);
        (void)MarkJournal(journal.file.Get(), written, kSaved);
        throw EWriteError();
    }
    journal.kept = true;
    const std::string kept =
        KeepOldContents(journal.folder.Get(), journal.name, journal.file.Get(), written, in);
    // A journal that stays is rolled back at the next start, which its record leads to.
    record.kept = kept.empty();
    throw EWriteDamaged(
        shown + " may be damaged: the save failed, and its old contents could not be put back. " +
        (kept.empty() ? "The old bytes of the parts it changed are kept in " + journal.Shown() +
                            ", and Orlimo puts them back when it next starts."
                      : "They are kept in " + TFilePath::FromNative(kept).Display() + "."));
}

// Hands keepOld the old bytes of each stretch (below size), read from the journal, which holds
// them in order: the contents may read them from the file about to be written.
bool HandOldBytes(int journalFd, const std::vector<TStretch>& stretches, int64_t size,
                  const TOldBytesKeeper& keepOld) {
    std::vector<uint8_t> old;
    int64_t at = 0;
    for (const TStretch& stretch : stretches) {
        const int64_t length = std::min(stretch.length, size - stretch.offset);
        if (length > 0) {
            old.resize(static_cast<size_t>(length));
            if (ReadAt(journalFd, old.data(), length, at) != length)
                return false;
            keepOld(stretch.offset, old.data(), length);
        }
        at += stretch.length;
    }
    return true;
}

struct TOpenedPair {
    TFileDescriptor out;
    TFileDescriptor in;
    struct stat info {};
};

// The file name in folder opened for writing and for reading, both the file of identity.
void OpenBoth(int folder, const std::string& name, const std::string& shown,
              const TFileIdentity& identity, TOpenedPair& file) {
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
    file.out.Reset(::openat(folder, name.c_str(), O_WRONLY | kFlags));
    file.in.Reset(::openat(folder, name.c_str(), O_RDONLY | kFlags));
    struct stat read {};
    if (!file.out.Valid() || !file.in.Valid() || ::fstat(file.out.Get(), &file.info) != 0 ||
        ::fstat(file.in.Get(), &read) != 0 || !SameFile(file.info, identity.info) ||
        !SameFile(read, identity.info))
        throw EFCreateError(shown);
}

} // namespace

// The careful editor's way, for a file that must stay the same file: copy the bytes it changes
// aside into a journal, write them in place, and on a failure put the old ones back; when even
// that fails, a copy of the old contents is kept, and the user is told where.
TPrivilegesLost RewriteInPlace(int folder, const std::string& name, const std::string& shown,
                               const TFileIdentity& identity, const uint8_t* bytes, int64_t count,
                               const TSaveProgress& progress, const TOldBytesKeeper& keepOld) {
    TOpenedPair file;
    OpenBoth(folder, name, shown, identity, file);
    std::vector<TStretch> stretches;
    if (!ChangedStretches(file.in.Get(), file.info.st_size, bytes, count, stretches))
        throw EWriteError();
    // The record goes after the journal: a record of no journal is only passed by, while a
    // journal without its record is never used.
    TScratchFile record;
    TScratchFile journal;
    TJournal written;
    MakeJournal(folder, name, shown, file.in.Get(), file.info, stretches,
                NewPageHashes(stretches, bytes, count), count, journal, record, written);
    if (keepOld) {
        if (written.Kept() > kMostChangedInPlace)
            throw ETooLargeToLayOut(
                shown + " was not saved: so many of its bytes change that the old ones could not "
                        "be held for the open file while they are written over. Save it under "
                        "another name instead. Nothing was written.");
        if (!HandOldBytes(journal.file.Get(), stretches, file.info.st_size, keepOld))
            throw EWriteError();
    }
    if (WriteStretches(file.out.Get(), stretches, file.info.st_size, bytes, count, progress)) {
        const TPrivilegesLost lost = RestoreModeAndPrivileges(identity, file.out.Get());
        if (Sync(file.out.Get())) {
            (void)MarkJournal(journal.file.Get(), written, kSaved);
            return lost;
        }
    }
    PutBackAndThrow(file.out.Get(), file.in.Get(), identity, shown, journal, record, written);
}

namespace {

// The saved ranges inside the file, merged where they touch or overlap, in order.
std::vector<TStretch> MergedStretches(const TSaveSource& contents, int64_t& total) {
    std::vector<TStretch> stretches;
    total = 0;
    for (const TSaveRange& range : *contents.changed) {
        const int64_t from = std::max<int64_t>(range.at, 0);
        const int64_t to = std::min(range.at + range.length, contents.count);
        if (from >= to)
            continue;
        if (!stretches.empty() && stretches.back().offset + stretches.back().length >= from)
            stretches.back().length =
                std::max(stretches.back().offset + stretches.back().length, to) -
                stretches.back().offset;
        else
            stretches.push_back({from, to - from});
        total += to - from;
    }
    return stretches;
}

// More stretches than a journal names are taken as one, from the first to the end of the last;
// false when that is too many bytes to change in place.
bool FitIntoJournal(std::vector<TStretch>& stretches, int64_t& total) {
    if (stretches.size() <= kMostStretches)
        return true;
    const TStretch whole{stretches.front().offset, stretches.back().offset +
                                                       stretches.back().length -
                                                       stretches.front().offset};
    if (whole.length > kMostChangedInPlace)
        return false;
    stretches = {whole};
    total = whole.length;
    return true;
}

// The new bytes of the stretches, one after another, all read before any is written: the
// contents may read the old ones.
std::vector<uint8_t> FreshBytes(const TSaveSource& contents, const std::vector<TStretch>& stretches,
                                int64_t total) {
    std::vector<uint8_t> fresh(static_cast<size_t>(total));
    int64_t at = 0;
    for (const TStretch& stretch : stretches) {
        if (contents.whole)
            std::memcpy(fresh.data() + at, contents.whole + stretch.offset,
                        static_cast<size_t>(stretch.length));
        else
            contents.read(stretch.offset, fresh.data() + at, stretch.length);
        at += stretch.length;
    }
    return fresh;
}

// The hash of each journal page of the new bytes, which tells a finished page from a torn one.
std::vector<uint64_t> FreshPageHashes(const std::vector<TStretch>& stretches, int64_t count,
                                      const std::vector<uint8_t>& fresh) {
    std::vector<uint64_t> pages;
    int64_t at = 0;
    (void)ForEachPage(stretches, count, [&](int64_t, int64_t length, bool) {
        pages.push_back(PageHash(fresh.data() + at, static_cast<size_t>(length)));
        at += length;
        return true;
    });
    return pages;
}

// Writes the new bytes over their stretches, telling the progress as a share of the whole file,
// which the caller counts in; false at the first write that fails.
bool WriteFreshStretches(int fd, const std::vector<TStretch>& stretches,
                         const std::vector<uint8_t>& fresh, int64_t count, int64_t total,
                         const TSaveProgress& progress) {
    int64_t done = 0;
    for (const TStretch& stretch : stretches) {
        if (!WriteFully(fd, fresh.data() + done, stretch.length, stretch.offset, {}) ||
            !Step("range-written", fd))
            return false;
        done += stretch.length;
        if (progress)
            progress(static_cast<int64_t>(static_cast<double>(count) * static_cast<double>(done) /
                                          static_cast<double>(total)));
    }
    return true;
}

} // namespace

std::optional<FileIdentity>
RewriteRangesInPlace(int folder, const std::string& name, const std::string& shown,
                     const TFileIdentity& identity, const TSaveSource& contents,
                     const TSaveProgress& progress, const TOldBytesKeeper& keepOld,
                     TPrivilegesLost& lost) {
    TOpenedPair file;
    OpenBoth(folder, name, shown, identity, file);
    // The name may have been given another file's contents since the caller looked.
    if (!(FileIdentity::Of(file.info) == contents.opened) || file.info.st_size != contents.count)
        return std::nullopt;
    int64_t total = 0;
    std::vector<TStretch> stretches = MergedStretches(contents, total);
    if (total > kMostChangedInPlace)
        return std::nullopt;
    if (stretches.empty()) // the file holds every byte already
        return FileIdentity::Of(file.info);
    if (!FitIntoJournal(stretches, total))
        return std::nullopt;
    const std::vector<uint8_t> fresh = FreshBytes(contents, stretches, total);
    TScratchFile record;
    TScratchFile journal;
    TJournal written;
    MakeJournal(folder, name, shown, file.in.Get(), file.info, stretches,
                FreshPageHashes(stretches, contents.count, fresh), contents.count, journal, record,
                written);
    if (!Step("journal-synced", journal.file.Get()) ||
        (keepOld && !HandOldBytes(journal.file.Get(), stretches, contents.count, keepOld)))
        throw EWriteError();
    if (WriteFreshStretches(file.out.Get(), stretches, fresh, contents.count, total, progress)) {
        lost = RestoreModeAndPrivileges(identity, file.out.Get());
        struct stat after {};
        if (Sync(file.out.Get()) && ::fstat(file.out.Get(), &after) == 0 &&
            Step("file-synced", file.out.Get())) {
            (void)MarkJournal(journal.file.Get(), written, kSaved);
            return FileIdentity::Of(after);
        }
    }
    PutBackAndThrow(file.out.Get(), file.in.Get(), identity, shown, journal, record, written);
}
