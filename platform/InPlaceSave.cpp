#include "platform/InPlaceSave.h"

#include "platform/Exceptions.h"
#include "platform/FileDescriptor.h"
#include "platform/FileIdentity.h"
#include "platform/SaveFiles.h"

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

// The in-place save's journal, ".NAME.XXXXXXXX.bak": the old bytes of each stretch of the file
// that the save changes (or cuts off), then a trailer naming the file, its identity, its old size,
// the stretches and the state of the save, so that a save that ended part-way (the program killed
// or crashed) is rolled back at the next start or at the next open of the file. Only what differs
// is copied aside and written, so that a save of a few edits costs a read of the file, not two
// writes of it. A journal beside the file is pointed to from the cache folder
// (".NAME.XXXXXXXX.ptr", holding the journal's path), so that the next start finds it. The
// trailer ends in its own length and a mark, so that it is found from the end; a journal without
// one is unfinished, and its save had not yet touched the file.
constexpr char kJournalMagic[] = "orlimo-save-journal 2\nstate ";
constexpr char kJournalMark[] = "ORLIMOJ\n";
constexpr size_t kJournalEnd = 8 + sizeof kJournalMark - 1; // the length in hex, and the mark
constexpr size_t kLongestTrailer = 65536;
enum : char { kSaving = 'S', kSaved = 'D' };

// The files are compared in blocks of this size; a changed block is a stretch, or part of one.
constexpr int64_t kCompareBlock = int64_t{64} << 10;
// More stretches than this are taken as one, from the first to the end of the last.
constexpr size_t kMostStretches = 512;

// The new bytes are fingerprinted page by page, the unit in which a killed write stops, so that
// the roll-back can tell the file as the save left it from one another program wrote to since.
constexpr int64_t kPage = 4096;

uint64_t PageHash(const uint8_t* bytes, size_t count) {
    uint64_t hash = 0x9e3779b97f4a7c15ULL ^ count;
    size_t at = 0;
    for (; at + 8 <= count; at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + at, 8);
        hash = (hash ^ word) * 0xff51afd7ed558ccdULL;
        hash ^= hash >> 32;
    }
    for (; at < count; ++at)
        hash = (hash ^ bytes[at]) * 0x100000001b3ULL;
    return hash;
}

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

std::vector<uint64_t> NewPageHashes(const std::vector<TStretch>& stretches, const uint8_t* bytes,
                                    int64_t count) {
    std::vector<uint64_t> pages;
    (void)ForEachPage(stretches, count, [&](int64_t offset, int64_t length, bool written) {
        if (written)
            pages.push_back(PageHash(bytes + offset, static_cast<size_t>(length)));
        return true;
    });
    return pages;
}

std::string JournalTrailer(const std::string& path, const struct stat& info, int64_t newSize,
                           const std::vector<TStretch>& stretches, size_t pages) {
    char fields[200];
    std::snprintf(fields, sizeof fields,
                  "%c\ndevice %llu\ninode %llu\nsize %lld\nnewsize %lld\nmode %o\nstretches %zu\n",
                  kSaving, static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino),
                  static_cast<long long>(info.st_size), static_cast<long long>(newSize),
                  static_cast<unsigned>(info.st_mode & 07777), stretches.size());
    std::string trailer = kJournalMagic + std::string(fields);
    for (const TStretch& stretch : stretches) {
        std::snprintf(fields, sizeof fields, "%lld %lld\n", static_cast<long long>(stretch.offset),
                      static_cast<long long>(stretch.length));
        trailer += fields;
    }
    trailer += "pages " + std::to_string(pages) + "\n";
    trailer += "path " + std::to_string(path.size()) + "\n" + path + "\n";
    char end[9];
    std::snprintf(end, sizeof end, "%08zx", trailer.size() + kJournalEnd);
    return trailer + end + kJournalMark;
}

// Reads "NAME VALUE\n" fields and "A B\n" pairs off the front of a trailer.
class TTrailerReader {
public:
    explicit TTrailerReader(const std::string& text, size_t at) : text_(text), at_(at) {}
    bool Field(const char* name, unsigned long long& value, int base = 10) {
        const size_t length = std::strlen(name);
        if (text_.compare(at_, length, name) != 0 || text_[at_ + length] != ' ')
            return false;
        at_ += length + 1;
        return Number(value, base) && Take('\n');
    }
    bool Pair(unsigned long long& a, unsigned long long& b) {
        return Number(a, 10) && Take(' ') && Number(b, 10) && Take('\n');
    }
    bool Bytes(size_t count, std::string& into) {
        if (at_ + count > text_.size())
            return false;
        into = text_.substr(at_, count);
        at_ += count;
        return Take('\n');
    }
    bool AtEnd() const { return at_ == text_.size(); }

private:
    bool Number(unsigned long long& value, int base) {
        const char* start = text_.c_str() + at_;
        char* end = nullptr;
        errno = 0;
        if (!std::isxdigit(static_cast<unsigned char>(*start)))
            return false;
        value = std::strtoull(start, &end, base);
        if (errno != 0 || end == start)
            return false;
        at_ += static_cast<size_t>(end - start);
        return true;
    }
    bool Take(char c) {
        if (at_ >= text_.size() || text_[at_] != c)
            return false;
        ++at_;
        return true;
    }

    const std::string& text_;
    size_t at_;
};

bool ReadJournal(int fd, int64_t fileSize, TJournal& journal) {
    char end[kJournalEnd + 1] = {};
    if (fileSize < static_cast<int64_t>(kJournalEnd) ||
        ReadAt(fd, reinterpret_cast<uint8_t*>(end), kJournalEnd,
               fileSize - static_cast<int64_t>(kJournalEnd)) != static_cast<int64_t>(kJournalEnd) ||
        std::strcmp(end + 8, kJournalMark) != 0)
        return false;
    end[8] = '\0';
    char* parsed = nullptr;
    const unsigned long length = std::strtoul(end, &parsed, 16);
    if (parsed != end + 8 || length > static_cast<unsigned long>(fileSize) ||
        length > kLongestTrailer || length < sizeof kJournalMagic + kJournalEnd)
        return false;
    const int64_t start = fileSize - static_cast<int64_t>(length);
    std::string trailer(length - kJournalEnd, '\0');
    if (ReadAt(fd, reinterpret_cast<uint8_t*>(trailer.data()), static_cast<int64_t>(trailer.size()),
               start) != static_cast<int64_t>(trailer.size()) ||
        trailer.compare(0, sizeof kJournalMagic - 1, kJournalMagic) != 0 ||
        trailer[sizeof kJournalMagic] != '\n')
        return false;
    const size_t stateAt = sizeof kJournalMagic - 1;
    TTrailerReader reader(trailer, stateAt + 2);
    unsigned long long device = 0;
    unsigned long long inode = 0;
    unsigned long long size = 0;
    unsigned long long newSize = 0;
    unsigned long long mode = 0;
    unsigned long long pages = 0;
    unsigned long long count = 0;
    unsigned long long pathLength = 0;
    if (!reader.Field("device", device) || !reader.Field("inode", inode) ||
        !reader.Field("size", size) || !reader.Field("newsize", newSize) ||
        !reader.Field("mode", mode, 8) || !reader.Field("stretches", count) ||
        count > kMostStretches + 1)
        return false;
    journal.stretches.clear();
    for (unsigned long long i = 0; i < count; ++i) {
        unsigned long long offset = 0;
        unsigned long long stretch = 0;
        if (!reader.Pair(offset, stretch) || offset + stretch > size)
            return false;
        journal.stretches.push_back({static_cast<int64_t>(offset), static_cast<int64_t>(stretch)});
    }
    if (!reader.Field("pages", pages) || pages * sizeof(uint64_t) > static_cast<uint64_t>(start) ||
        !reader.Field("path", pathLength) || !reader.Bytes(pathLength, journal.path) ||
        !reader.AtEnd())
        return false;
    const int64_t pagesAt = start - static_cast<int64_t>(pages * sizeof(uint64_t));
    journal.pages.resize(pages);
    if (ReadAt(fd, reinterpret_cast<uint8_t*>(journal.pages.data()), start - pagesAt, pagesAt) !=
        start - pagesAt)
        return false;
    journal.state = trailer[stateAt];
    journal.device = device;
    journal.inode = inode;
    journal.size = static_cast<int64_t>(size);
    journal.newSize = static_cast<int64_t>(newSize);
    journal.mode = static_cast<mode_t>(mode & 07777);
    journal.stateAt = start + static_cast<int64_t>(stateAt);
    return journal.Kept() == pagesAt;
}

bool MarkJournal(int fd, const TJournal& journal, char state) {
    return ::pwrite(fd, &state, 1, journal.stateAt) == 1;
}

// The folder's own entries on the disk: a power cut must not take the name of a journal whose
// file's bytes it left written. A file system that syncs no folder has nothing to do.
bool SyncFolder(int folder) {
    const TFileDescriptor listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return listing.Valid() && (Sync(listing.Get()) || errno == EINVAL || errno == EROFS);
}

// The old bytes of the stretches and the trailer, on the disk before the file is touched; and,
// for a journal beside the file, the pointer that the next start finds it by (where the cache
// takes one).
void MakeJournal(int folder, const std::string& name, const std::string& shown, int old,
                 const struct stat& info, const std::vector<TStretch>& stretches,
                 const std::vector<uint64_t>& pages, int64_t count, TScratchFile& journal,
                 TScratchFile& pointer, TJournal& written) {
    const TFileDescriptor cache = OpenCacheFolder();
    const bool beside = journal.Create(folder, name, ".bak", 0600);
    // Else the state folder; the cache folder, where such journals went before, only for a user
    // who has no state folder to write.
    if (!beside) {
        const TFileDescriptor state = OpenStateFolder();
        if ((!state.Valid() || !journal.Create(state.Get(), name, ".bak", 0600)) &&
            (!cache.Valid() || !journal.Create(cache.Get(), name, ".bak", 0600)))
            throw EFCreateError(shown);
    }
    int64_t at = 0;
    for (const TStretch& stretch : stretches) {
        if (!CopyContents(old, stretch.offset, journal.file.Get(), at, stretch.length))
            throw EWriteError();
        at += stretch.length;
    }
    if (!WriteFully(journal.file.Get(), reinterpret_cast<const uint8_t*>(pages.data()),
                    static_cast<int64_t>(pages.size() * sizeof(uint64_t)), at, {}))
        throw EWriteError();
    at += static_cast<int64_t>(pages.size() * sizeof(uint64_t));
    const std::string trailer =
        JournalTrailer(JoinPath(PathOf(folder), name), info, count, stretches, pages.size());
    if (!WriteFully(journal.file.Get(), reinterpret_cast<const uint8_t*>(trailer.data()),
                    static_cast<int64_t>(trailer.size()), at, {}) ||
        !Sync(journal.file.Get()) || !SyncFolder(journal.folder.Get()) ||
        !ReadJournal(journal.file.Get(), at + static_cast<int64_t>(trailer.size()), written))
        throw EWriteError();
    if (!beside || !cache.Valid() || !pointer.Create(cache.Get(), name, ".ptr", 0600))
        return;
    const std::string path = JoinPath(PathOf(journal.folder.Get()), journal.name);
    if (!WriteFully(pointer.file.Get(), reinterpret_cast<const uint8_t*>(path.data()),
                    static_cast<int64_t>(path.size()), 0, {}) ||
        !Sync(pointer.file.Get()))
        throw EWriteError();
}

// Whether each page of the stretches in the file open as fd holds its old bytes or its new ones
// (past the new size: its old bytes or nothing), as the save left it when it ended; false when
// another program has written to the file since, whose work a roll-back would undo.
bool AsTheSaveLeftIt(int journalFd, const TJournal& journal, int fd) {
    std::vector<uint8_t> old(kPage);
    std::vector<uint8_t> now(kPage);
    size_t page = 0;
    int64_t stretchAt = 0; // where the current stretch's old bytes stand in the journal
    size_t stretch = 0;
    return ForEachPage(journal.stretches, journal.newSize,
                       [&](int64_t offset, int64_t length, bool written) {
                           while (offset >= journal.stretches[stretch].offset +
                                                journal.stretches[stretch].length)
                               stretchAt += journal.stretches[stretch++].length;
                           const int64_t in =
                               stretchAt + offset - journal.stretches[stretch].offset;
                           if (ReadAt(journalFd, old.data(), length, in) != length)
                               return false;
                           const int64_t got = ReadAt(fd, now.data(), length, offset);
                           if (got == length && std::memcmp(old.data(), now.data(),
                                                            static_cast<size_t>(length)) == 0)
                               return !written || ++page <= journal.pages.size();
                           if (!written)
                               return got == 0;
                           return got == length && page < journal.pages.size() &&
                                  PageHash(now.data(), static_cast<size_t>(length)) ==
                                      journal.pages[page++];
                       }) &&
           page == journal.pages.size();
}

// Puts the journal's old bytes back into the file open as fd.
bool RollBack(int journalFd, const TJournal& journal, int fd) {
    if (::ftruncate(fd, journal.size) != 0)
        return false;
    int64_t at = 0;
    for (const TStretch& stretch : journal.stretches) {
        if (!CopyContents(journalFd, at, fd, stretch.offset, stretch.length))
            return false;
        at += stretch.length;
    }
    return Sync(fd);
}

// When a file cannot be rolled back, its old contents are kept as a plain copy under a name of
// their own (".NAME.XXXXXXXX.old", which no sweep removes) beside the journal: the journal itself,
// when it holds them all; else the file's unchanged bytes (file, open for reading, or -1 when it
// is not the file any more) with the journal's laid over them. The copy's path, or empty when none
// could be made; the journal goes once the copy stands.
std::string KeepOldContents(int folder, const std::string& name, int journalFd,
                            const TJournal& journal, int file) {
    const std::string kept = name.substr(0, name.size() - 4) + ".old";
    if (journal.Whole()) {
        if (::ftruncate(journalFd, journal.size) != 0 || ::fsync(journalFd) != 0 ||
            ::renameat2(folder, name.c_str(), folder, kept.c_str(), RENAME_NOREPLACE) != 0)
            return {};
        return JoinPath(PathOf(folder), kept);
    }
    if (file < 0)
        return {};
    TFileDescriptor copy(
        ::openat(folder, kept.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat now {};
    if (!copy.Valid() || ::fstat(file, &now) != 0)
        return {};
    int64_t at = 0;
    bool made =
        CopyContents(file, 0, copy.Get(), 0, std::min<int64_t>(now.st_size, journal.size)) &&
        ::ftruncate(copy.Get(), journal.size) == 0;
    for (const TStretch& stretch : journal.stretches) {
        made = made && CopyContents(journalFd, at, copy.Get(), stretch.offset, stretch.length);
        at += stretch.length;
    }
    if (!made || ::fsync(copy.Get()) != 0) {
        (void)::unlinkat(folder, kept.c_str(), 0);
        return {};
    }
    (void)::unlinkat(folder, name.c_str(), 0);
    return JoinPath(PathOf(folder), kept);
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

// Rolls back the save that the journal name in folder belongs to, unless a running save holds it;
// what was done is added to told.
void RecoverJournal(int folder, const std::string& name, std::vector<std::string>& told) {
    if (!IsSaveFileName(name.c_str(), ".bak"))
        return;
    TFileDescriptor fd(
        ::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 ||
        !StillNamed(folder, name, fd.Get()))
        return;
    TJournal journal;
    // An unfinished journal's save never touched its file; a finished save needs nothing.
    if (!ReadJournal(fd.Get(), info.st_size, journal) || journal.state == kSaved) {
        (void)::unlinkat(folder, name.c_str(), 0);
        return;
    }
    const std::string shown = TFilePath::FromNative(journal.path).Display();
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const TFileDescriptor targetFolder(
        ::open(FolderOf(journal.path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const std::string targetName = NameOf(journal.path);
    const TFileDescriptor target(
        targetFolder.Valid() ? ::openat(targetFolder.Get(), targetName.c_str(), O_RDWR | kFlags)
                             : -1);
    struct stat now {};
    const bool sameFile = target.Valid() && ::fstat(target.Get(), &now) == 0 &&
                          now.st_dev == journal.device && now.st_ino == journal.inode;
    const bool changedSince = sameFile && !AsTheSaveLeftIt(fd.Get(), journal, target.Get());
    const bool same = sameFile && !changedSince;
    const std::string ended = "Orlimo ended while it was saving " + shown;
    if (same && RollBack(fd.Get(), journal, target.Get())) {
        (void)::fchmod(target.Get(), journal.mode);
        (void)::unlinkat(folder, name.c_str(), 0);
        told.push_back(ended + ". Its old contents have been put back.");
        return;
    }
    const std::string kept =
        KeepOldContents(folder, name, fd.Get(), journal, same ? target.Get() : -1);
    const std::string where = TFilePath::FromNative(kept).Display();
    if (same)
        told.push_back(
            ended + ", and its old contents could not be put back: " + shown + " may be damaged. " +
            (kept.empty()
                 ? "The old bytes of the parts it changed are kept in " +
                       TFilePath::FromNative(JoinPath(PathOf(folder), name)).Display() + "."
                 : "They are kept in " + where + "."));
    else {
        const std::string since = changedSince ? ", which another program has changed since"
                                               : ", which is no longer the file it was then";
        if (kept.empty())
            (void)::unlinkat(folder, name.c_str(), 0);
        told.push_back(
            ended + since +
            (kept.empty() ? "; it was left as it is."
                          : ". It was left as it is; its old contents are kept in " + where + "."));
    }
}

void RecoverJournals(int folder, std::vector<std::string>& told) {
    ForEachEntry(folder, [&](const std::string& name) { RecoverJournal(folder, name, told); });
}

// The pointers to journals beside their files: each journal is recovered, and the pointer goes.
void FollowPointers(int cache, std::vector<std::string>& told) {
    ForEachEntry(cache, [&](const std::string& name) {
        if (!IsSaveFileName(name.c_str(), ".ptr"))
            return;
        TFileDescriptor fd(
            ::openat(cache, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid() || info.st_size > PATH_MAX ||
            ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            return;
        std::string path(static_cast<size_t>(info.st_size), '\0');
        if (::pread(fd.Get(), path.data(), path.size(), 0) == info.st_size) {
            const TFileDescriptor folder(
                ::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (folder.Valid())
                RecoverJournal(folder.Get(), NameOf(path), told);
        }
        if (StillNamed(cache, name, fd.Get()))
            (void)::unlinkat(cache, name.c_str(), 0);
    });
}

} // namespace

namespace {

// After a failed write: the old bytes put back, or, when even that fails, a copy of the old
// contents kept and the user told where.
[[noreturn]] void PutBackAndThrow(int out, int in, const TFileIdentity& identity,
                                  const std::string& shown, TScratchFile& journal,
                                  TScratchFile& pointer, const TJournal& written) {
    const bool restored = RollBack(journal.file.Get(), written, out);
    (void)RestoreModeAndPrivileges(identity, out);
    if (restored) {
        (void)MarkJournal(journal.file.Get(), written, kSaved);
        throw EWriteError();
    }
    journal.kept = true;
    const std::string kept =
        KeepOldContents(journal.folder.Get(), journal.name, journal.file.Get(), written, in);
    // A journal that stays is rolled back at the next start, which its pointer leads to.
    pointer.kept = kept.empty();
    throw EWriteDamaged(
        shown + " may be damaged: the save failed, and its old contents could not be put back. " +
        (kept.empty() ? "The old bytes of the parts it changed are kept in " + journal.Shown() +
                            ", and Orlimo puts them back when it next starts."
                      : "They are kept in " + TFilePath::FromNative(kept).Display() + "."));
}

// Hands keepOld the old bytes of each stretch (below size), read from the journal, which holds
// them in order: the contents may read them from the file about to be written.
bool HandOldBytes(int journalFd, const std::vector<TStretch>& stretches, int64_t size,
                  const TKeepOld& keepOld) {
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
                               const TSaveProgress& progress, const TKeepOld& keepOld) {
    TOpenedPair file;
    OpenBoth(folder, name, shown, identity, file);
    std::vector<TStretch> stretches;
    if (!ChangedStretches(file.in.Get(), file.info.st_size, bytes, count, stretches))
        throw EWriteError();
    // The pointer goes after the journal: a pointer to no journal is only passed by, while a
    // journal beside its file that nothing points to would wait for that file's next open.
    TScratchFile pointer;
    TScratchFile journal;
    TJournal written;
    MakeJournal(folder, name, shown, file.in.Get(), file.info, stretches,
                NewPageHashes(stretches, bytes, count), count, journal, pointer, written);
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
    PutBackAndThrow(file.out.Get(), file.in.Get(), identity, shown, journal, pointer, written);
}

std::optional<TOpenedFile> RewriteRangesInPlace(int folder, const std::string& name,
                                                const std::string& shown,
                                                const TFileIdentity& identity,
                                                const TSaveSource& contents,
                                                const TSaveProgress& progress,
                                                const TKeepOld& keepOld, TPrivilegesLost& lost) {
    TOpenedPair file;
    OpenBoth(folder, name, shown, identity, file);
    // The name may have been given another file's contents since the caller looked.
    if (!(TOpenedFile::Of(file.info) == contents.opened) || file.info.st_size != contents.count)
        return std::nullopt;
    std::vector<TStretch> stretches;
    int64_t total = 0;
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
    if (total > kMostChangedInPlace)
        return std::nullopt;
    if (stretches.empty()) // the file holds every byte already
        return TOpenedFile::Of(file.info);
    // More stretches than a journal names are taken as one, from the first to the end of the
    // last, when that is still few enough bytes.
    if (stretches.size() > kMostStretches) {
        const TStretch whole{stretches.front().offset, stretches.back().offset +
                                                           stretches.back().length -
                                                           stretches.front().offset};
        if (whole.length > kMostChangedInPlace)
            return std::nullopt;
        stretches = {whole};
        total = whole.length;
    }
    // The new bytes, all read before any is written: the contents may read the old ones.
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
    std::vector<uint64_t> pages;
    at = 0;
    (void)ForEachPage(stretches, contents.count, [&](int64_t, int64_t length, bool) {
        pages.push_back(PageHash(fresh.data() + at, static_cast<size_t>(length)));
        at += length;
        return true;
    });
    TScratchFile pointer;
    TScratchFile journal;
    TJournal written;
    MakeJournal(folder, name, shown, file.in.Get(), file.info, stretches, pages, contents.count,
                journal, pointer, written);
    if (!Step("journal-synced", journal.file.Get()) ||
        (keepOld && !HandOldBytes(journal.file.Get(), stretches, contents.count, keepOld)))
        throw EWriteError();
    bool wrote = true;
    at = 0;
    int64_t done = 0;
    for (const TStretch& stretch : stretches) {
        wrote = WriteFully(file.out.Get(), fresh.data() + at, stretch.length, stretch.offset, {}) &&
                Step("range-written", file.out.Get());
        if (!wrote)
            break;
        at += stretch.length;
        done += stretch.length;
        if (progress) // as a share of the whole, which the caller counts in
            progress(static_cast<int64_t>(static_cast<double>(contents.count) *
                                          static_cast<double>(done) / static_cast<double>(total)));
    }
    if (wrote) {
        lost = RestoreModeAndPrivileges(identity, file.out.Get());
        struct stat after {};
        if (Sync(file.out.Get()) && ::fstat(file.out.Get(), &after) == 0 &&
            Step("file-synced", file.out.Get())) {
            (void)MarkJournal(journal.file.Get(), written, kSaved);
            return TOpenedFile::Of(after);
        }
    }
    PutBackAndThrow(file.out.Get(), file.in.Get(), identity, shown, journal, pointer, written);
}

std::vector<std::string> RecoverInterruptedSaves(const TFilePath& file) {
    std::vector<std::string> told;
    const TFileDescriptor folder(
        ::open(FolderOf(file.Native()).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.Valid())
        RecoverJournals(folder.Get(), told);
    for (std::string& notice : RecoverInterruptedSaves())
        told.push_back(std::move(notice));
    return told;
}

std::vector<std::string> RecoverInterruptedSaves() {
    std::vector<std::string> told;
    if (const TFileDescriptor state = OpenStateFolder(); state.Valid())
        RecoverJournals(state.Get(), told);
    // Where the journals that could not stand beside their files used to go, and where the
    // pointers to those that could are kept.
    if (const TFileDescriptor cache = OpenCacheFolder(); cache.Valid()) {
        RecoverJournals(cache.Get(), told);
        FollowPointers(cache.Get(), told);
    }
    return told;
}
