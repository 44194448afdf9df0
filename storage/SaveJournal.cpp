/*
 * Builds, reads back and replays the journal that lets an in-place rewrite of a file be undone. A
 * journal is one run of bytes: the old bytes of each stretch end to end, a hash for each page of
 * new bytes, then a text trailer that closes with its own length and a mark, so that ReadJournal
 * can find its way from the file's end. MakeJournal has to finish before the first write to the
 * target. After an interrupted save, AsTheSaveLeftIt tells whether RollBack would undo another
 * program's work, and KeepOldContents serves where rolling back is not possible.
 */
#include "storage/SaveJournal.h"

#include "storage/Exceptions.h"
#include "storage/FileDescriptor.h"
#include "storage/SaveRecord.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace SaveFiles {

namespace {

// The state character follows these 28 characters directly: it stands at index 28 of the trailer,
// its line feed at 29, and the fields begin at 30. ReadJournal counts on those places.
constexpr char kJournalMagic[] = "orlimo-save-journal 2\nstate ";
constexpr char kJournalMark[] = "ORLIMOJ\n";
constexpr size_t kJournalEnd = 8 + sizeof kJournalMark - 1; // the length in hex, and the mark
// Bounds what ReadJournal allocates on the word of a length found in a file. MakeJournal reads its
// own journal back, so a trailer longer than this stops the save before the target is touched.
constexpr size_t kLongestTrailer = 65536;

// The numbers are written in the order in which ReadJournal asks for them: a field moved, added or
// renamed here has to change there too.
std::string JournalTrailer(const std::string& path, const struct stat& info, int64_t newSize,
                           const std::vector<TStretch>& stretches, size_t pages) {
    // With every number at its longest the lines below take under 160 characters; snprintf would
    // cut longer ones without a word, and the trailer would then not parse.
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
    // The length goes before the path because a file name may itself hold line feeds or spaces,
    // which would make a path ended by a line feed ambiguous.
    trailer += "path " + std::to_string(path.size()) + "\n" + path + "\n";
    char end[9];
    // The length counts the whole trailer, these eight digits and the mark included: 200
    // characters so far give 200 + 16 = 216, written 000000d8.
    std::snprintf(end, sizeof end, "%08zx", trailer.size() + kJournalEnd);
    return trailer + end + kJournalMark;
}

// Reads "NAME VALUE\n" fields and "A B\n" pairs off the front of a trailer.
class TTrailerReader {
public:
    // Keeps a reference to text, not a copy, so the string has to outlive the reader. Each call
    // moves at_ past what it took; after a false the position may stand in mid-line, and reading
    // cannot go on.
    explicit TTrailerReader(const std::string& text, size_t at) : text_(text), at_(at) {}
    bool Field(const char* name, unsigned long long& value, int base = 10) {
        const size_t length = std::strlen(name);
        // compare throws when its start lies past the end of the string, hence the test of at_
        // before it. The character after the name must be a space, so "size" does not match a
        // longer word that begins with it.
        if (at_ > text_.size() || text_.compare(at_, length, name) != 0 ||
            at_ + length >= text_.size() || text_[at_ + length] != ' ')
            return false;
        at_ += length + 1;
        return Number(value, base) && Take('\n');
    }
    bool Pair(unsigned long long& a, unsigned long long& b) {
        return Number(a, 10) && Take(' ') && Number(b, 10) && Take('\n');
    }
    bool Bytes(unsigned long long count, std::string& into) {
        // Compares count with what is left instead of adding it to at_, since a huge count from
        // the file could make the sum wrap round.
        if (at_ > text_.size() || count > text_.size() - at_)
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
        // strtoull by itself would skip leading blanks and take a sign, reading "-1" as a huge
        // number. A letter a to f passes this test, but in base 8 or 10 strtoull then takes
        // nothing and end == start refuses it.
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

} // namespace

// Takes eight bytes at a time and then the rest singly: 20 bytes make two words and four single
// bytes. Words are read in the machine's own byte order. The results are stored in journals, so
// any change to the arithmetic makes AsTheSaveLeftIt reject new pages described by journals
// already on the disk.
uint64_t PageHash(const uint8_t* bytes, size_t count) {
    // The count is part of the seed, so that runs of zero bytes of different lengths do not start
    // from the same value.
    uint64_t hash = 0x9e3779b97f4a7c15ULL ^ count;
    size_t at = 0;
    for (; at + 8 <= count; at += 8) {
        uint64_t word = 0;
        // Copied rather than read through a cast pointer, because bytes may have any alignment.
        std::memcpy(&word, bytes + at, 8);
        hash = (hash ^ word) * 0xff51afd7ed558ccdULL;
        hash ^= hash >> 32;
    }
    for (; at < count; ++at)
        hash = (hash ^ bytes[at]) * 0x100000001b3ULL;
    return hash;
}

// One hash for each page that ForEachPage reports as written, in its order. AsTheSaveLeftIt walks
// the same stretches with the same new size and matches the hashes by position alone, so both must
// go through ForEachPage.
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

// Treats every number in the file as possibly wrong and checks it before it is used as a size or
// an offset. On false, journal may be partly filled and must not be used. The state character is
// handed on as found, without a check of its value.
bool ReadJournal(int fd, int64_t fileSize, TJournal& journal) {
    char end[kJournalEnd + 1] = {};
    if (fileSize < static_cast<int64_t>(kJournalEnd) ||
        ReadAt(fd, reinterpret_cast<uint8_t*>(end), kJournalEnd,
               fileSize - static_cast<int64_t>(kJournalEnd)) != static_cast<int64_t>(kJournalEnd) ||
        std::strcmp(end + 8, kJournalMark) != 0)
        return false;
    // Overwrites the first character of the mark, already compared, so that strtoul stops after
    // the eight digits; parsed then shows whether all eight were hex.
    end[8] = '\0';
    char* parsed = nullptr;
    const unsigned long length = std::strtoul(end, &parsed, 16);
    // The lower bound, 29 + 16 = 45, leaves at least 29 characters once the closing 16 are taken
    // off, so that the look at index 29 below stays within the string or on its terminating null.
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
        count > kMostStretches + 1 || size > static_cast<uint64_t>(INT64_MAX) ||
        newSize > static_cast<uint64_t>(INT64_MAX))
        return false;
    journal.stretches.clear();
    unsigned long long kept = 0;
    for (unsigned long long i = 0; i < count; ++i) {
        unsigned long long offset = 0;
        unsigned long long stretch = 0;
        // In order and apart, as a save writes them: the roll-back's reading relies on it.
        const unsigned long long after =
            journal.stretches.empty()
                ? 0
                : static_cast<unsigned long long>(journal.stretches.back().offset +
                                                  journal.stretches.back().length);
        // Written as subtractions so that nothing wraps: with a size of 100, the pair 90 20 fails
        // because 90 > 100 - 20. The last test keeps kept at or below start, which its own
        // subtraction and the one for the pages depend on.
        if (!reader.Pair(offset, stretch) || stretch > size || offset > size - stretch ||
            offset < after || stretch > static_cast<uint64_t>(start) - kept)
            return false;
        kept += stretch;
        journal.stretches.push_back({static_cast<int64_t>(offset), static_cast<int64_t>(stretch)});
    }
    // Dividing the room left by eight bounds pages before it is multiplied or used for resize, so
    // a false count cannot ask for more memory than the journal file is long.
    if (!reader.Field("pages", pages) ||
        pages > (static_cast<uint64_t>(start) - kept) / sizeof(uint64_t) ||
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
    // The old bytes must end exactly where the hashes begin. With stretches of 4096 and 100 bytes
    // and two hashes, the hashes stand at 4196 and the trailer at 4212; a gap between them makes
    // the journal invalid.
    return journal.Kept() == pagesAt;
}

// Rewrites one character in place, so the trailer keeps its length and stays readable. It does not
// sync: a caller that needs the new state on the disk must do so itself.
bool MarkJournal(int fd, const TJournal& journal, char state) {
    return ::pwrite(fd, &state, 1, journal.stateAt) == 1;
}

// The folder's own entries on the disk: a power cut must not take the name of a journal whose
// file's bytes it left written. A file system that syncs no folder has nothing to do.
bool SyncFolder(int folder) {
    // Opened anew for reading because folder may be an O_PATH descriptor, as OpenPrivateFolder
    // gives, and fsync refuses those.
    const TFileDescriptor listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return listing.Valid() && (Sync(listing.Get()) || errno == EINVAL || errno == EROFS);
}

namespace {

constexpr int64_t kBillion = 1'000'000'000;

// One signed number for a time: 1 second and 500 nanoseconds become 1000000500. RollBack splits it
// again by division and remainder.
int64_t Nanoseconds(const timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * kBillion + time.tv_nsec;
}

// Only for use before the target is written to, since the message promises that nothing was.
[[noreturn]] void RefuseWithoutStateFolder(const std::string& shown) {
    throw EWriteNoticed(shown + " was not saved: it must be written in place, and Orlimo's own "
                                "folder for the records that let it undo a save cut short "
                                "($XDG_STATE_HOME/orlimo) could not be used. Nothing was written.");
}

// The record in the state folder, and the journal beside the file (or, where the folder takes no
// new file, in the state folder) named after it.
void MakeRecordAndJournal(int folder, int state, const std::string& name, const std::string& shown,
                          TSaveRecord& note, TScratchFile& journal, TScratchFile& record) {
    const std::string folderPath = PathOf(folder);
    // The record comes first because its random name gives the journal its name, and it names the
    // journal's place before the journal exists: a program that ends in between leaves a record
    // without a journal, not a journal that no record knows.
    for (int attempt = 0;; ++attempt) {
        if (!record.Create(state, name, ".rec", 0600))
            RefuseWithoutStateFolder(shown);
        const std::string journalName = JournalName(record.name);
        note.journal = JoinPath(folderPath, journalName);
        if (!WriteRecord(record.file.Get(), note, false))
            throw EWriteError();
        bool made = journal.CreateNamed(folder, journalName, 0600);
        // A taken name calls for another random part, not another folder. Any other error sends
        // the journal to the state folder, and the record is rewritten with the new place before
        // the file is made there.
        if (!made && errno != EEXIST) {
            note.journal = JoinPath(PathOf(state), journalName);
            made = WriteRecord(record.file.Get(), note, false) &&
                   journal.CreateNamed(state, journalName, 0600);
        }
        if (made)
            return;
        // Gives up after the eleventh taken name, attempts 0 to 10. What was made is removed by
        // the caller's scratch files when the exception destroys them.
        if (errno != EEXIST || attempt == 10)
            throw EFCreateError(shown);
        record.Drop();
    }
}

} // namespace

// The record first, then the old bytes of the stretches and the trailer, and the record made ready
// with their checksum: all on the disk before the file is touched.
void MakeJournal(int folder, const std::string& name, const std::string& shown, int old,
                 const struct stat& info, const std::vector<TStretch>& stretches,
                 const std::vector<uint64_t>& pages, int64_t count, TScratchFile& journal,
                 TScratchFile& record, TJournal& written) {
    const TFileDescriptor state = OpenStateFolder();
    if (!state.Valid())
        RefuseWithoutStateFolder(shown);
    TSaveRecord note;
    // This path also goes into the trailer, so record and journal name the same target.
    note.target = JoinPath(PathOf(folder), name);
    note.targetDevice = info.st_dev;
    note.targetInode = info.st_ino;
    note.accessedNs = Nanoseconds(info.st_atim);
    note.modifiedNs = Nanoseconds(info.st_mtim);
    note.changedNs = Nanoseconds(info.st_ctim);
    MakeRecordAndJournal(folder, state.Get(), name, shown, note, journal, record);
    struct stat made {};
    if (::fstat(journal.file.Get(), &made) != 0)
        throw EWriteError();
    // The journal's device and inode are known only once it is made, so the record is written a
    // second time, before any old bytes go into the journal.
    note.phase = TRecordPhase::Made;
    note.journalDevice = made.st_dev;
    note.journalInode = made.st_ino;
    if (!WriteRecord(record.file.Get(), note, false))
        throw EWriteError();
    // The running offset in the journal, where stretches are packed without their gaps: stretches
    // at 4096 and 16384 of the file, 4096 and 100 bytes long, go to 0 and 4096, and the hashes to
    // 4196.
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
    const std::string trailer = JournalTrailer(note.target, info, count, stretches, pages.size());
    const int64_t size = at + static_cast<int64_t>(trailer.size());
    // The journal is read back through the parser that recovery depends on, which fills written
    // and turns a trailer it would refuse into a failed save while the target is still untouched.
    if (!WriteFully(journal.file.Get(), reinterpret_cast<const uint8_t*>(trailer.data()),
                    static_cast<int64_t>(trailer.size()), at, {}) ||
        !Sync(journal.file.Get()) || !SyncFolder(journal.folder.Get()) ||
        !ReadJournal(journal.file.Get(), size, written))
        throw EWriteError();
    // Ready is recorded only after the journal and its folder entry are synced; set earlier, it
    // could vouch for bytes that a power cut had lost. An empty checksum means that it could not
    // be computed.
    note.phase = TRecordPhase::Ready;
    note.journalSize = size;
    note.stateAt = written.stateAt;
    note.checksum = JournalChecksum(journal.file.Get(), size, written.stateAt);
    if (note.checksum.empty() || !WriteRecord(record.file.Get(), note, true) ||
        !SyncFolder(state.Get()))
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
    // A mixture of old and new pages is accepted, since a save may end between any two. Every hash
    // must also be used up by the end: one left over means that pages and hashes do not belong
    // together.
    return ForEachPage(journal.stretches, journal.newSize,
                       [&](int64_t offset, int64_t length, bool written) {
                           // Moves on to the stretch that holds this page, which works only
                           // because stretches and pages both come in rising order. With stretches
                           // 0 to 4096 and 8192 to 12288, the page at 8192 makes stretchAt 4096,
                           // and its old bytes are read from there.
                           while (offset >= journal.stretches[stretch].offset +
                                                journal.stretches[stretch].length)
                               stretchAt += journal.stretches[stretch++].length;
                           const int64_t in =
                               stretchAt + offset - journal.stretches[stretch].offset;
                           if (ReadAt(journalFd, old.data(), length, in) != length)
                               return false;
                           const int64_t got = ReadAt(fd, now.data(), length, offset);
                           // A page still holding its old bytes passes over its hash too;
                           // otherwise each later page would be compared with its neighbour's.
                           if (got == length && std::memcmp(old.data(), now.data(),
                                                            static_cast<size_t>(length)) == 0)
                               return !written || ++page <= journal.pages.size();
                           // Past the new size there is no hash to compare: the page either held
                           // its old bytes, accepted above, or must be gone because the file was
                           // already cut.
                           if (!written)
                               return got == 0;
                           return got == length && page < journal.pages.size() &&
                                  PageHash(now.data(), static_cast<size_t>(length)) ==
                                      journal.pages[page++];
                       }) &&
           page == journal.pages.size();
}

// Puts the journal's old bytes back into the file open as fd, and its times as they were.
bool RollBack(int journalFd, const TJournal& journal, int fd, const TFileTimes& times) {
    // The old length comes first: it cuts off what the save added, or makes a shortened file long
    // enough again, with zeros until the stretches are copied in. The journal is only read, so a
    // roll-back that fails part-way can be run again from the start.
    if (::ftruncate(fd, journal.size) != 0)
        return false;
    int64_t at = 0;
    for (const TStretch& stretch : journal.stretches) {
        if (!CopyContents(journalFd, at, fd, stretch.offset, stretch.length))
            return false;
        at += stretch.length;
    }
    // Set after the copying, because each write moves the modification time. A failure here is
    // ignored: the contents count, and the roll-back still succeeds.
    const timespec stamps[2] = {{times.accessedNs / kBillion, times.accessedNs % kBillion},
                                {times.modifiedNs / kBillion, times.modifiedNs % kBillion}};
    (void)::futimens(fd, stamps);
    return Sync(fd);
}

// Leaves out the status change time, which futimens cannot set.
TFileTimes TFileTimes::Of(const struct stat& info) {
    return {Nanoseconds(info.st_atim), Nanoseconds(info.st_mtim)};
}

// When a file cannot be rolled back, its old contents are kept as a plain copy under a name of
// their own (".NAME.XXXXXXXX.old", which no sweep removes) beside the journal: the journal itself,
// when it holds them all; else the file's unchanged bytes (file, open for reading, or -1 when it
// is not the file any more) with the journal's laid over them. The copy's path, or empty when none
// could be made; the journal goes once the copy stands.
std::string KeepOldContents(int folder, const std::string& name, int journalFd,
                            const TJournal& journal, int file) {
    // Swaps the last four characters, so name must end in a suffix of that length:
    // ".a.txt.0123abcd.bak" becomes ".a.txt.0123abcd.old".
    const std::string kept = name.substr(0, name.size() - 4) + ".old";
    if (journal.Whole()) {
        // The old bytes lie at the journal's start, so cutting it to the old size drops hashes and
        // trailer and leaves a plain copy. It is synced before it gets its new name, and
        // RENAME_NOREPLACE spares a copy kept earlier under that name.
        if (::ftruncate(journalFd, journal.size) != 0 || ::fsync(journalFd) != 0 ||
            ::renameat2(folder, name.c_str(), folder, kept.c_str(), RENAME_NOREPLACE) != 0)
            return {};
        (void)SyncFolder(folder);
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
    // Where the file is now shorter than it was, the copy is lengthened with zeros: from 10000
    // bytes cut to 6000, it takes 6000 and grows to 10000, and the stretches are then laid over
    // it.
    bool made =
        CopyContents(file, 0, copy.Get(), 0, std::min<int64_t>(now.st_size, journal.size)) &&
        ::ftruncate(copy.Get(), journal.size) == 0;
    for (const TStretch& stretch : journal.stretches) {
        made = made && CopyContents(journalFd, at, copy.Get(), stretch.offset, stretch.length);
        at += stretch.length;
    }
    // The copy must be on the disk before the journal is unlinked, as the journal is until then
    // the only holder of those old bytes. On failure the copy goes and the journal stays.
    if (!made || ::fsync(copy.Get()) != 0) {
        (void)::unlinkat(folder, kept.c_str(), 0);
        return {};
    }
    (void)::unlinkat(folder, name.c_str(), 0);
    return JoinPath(PathOf(folder), kept);
}

} // namespace SaveFiles
