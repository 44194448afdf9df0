/*
 * Keeps one bookmark list per file in a state folder and reads or writes bookmark files at paths
 * the caller names. Keep and Load both get the list's place from PlaceFor, so the two meet as long
 * as they are given the same path bytes. Load opens the place once, checks and reads through that
 * descriptor, and compares the path stored inside with the one asked for. A BookmarkFileError on
 * the way becomes a renamed file and a message in Kept, whereas ReadBookmarkFileAt lets it reach
 * its caller.
 */
#include "bookmarks/BookmarkStore.h"

#include "recovery/JournalFolder.h"
#include "storage/Exceptions.h"
#include "storage/FilePath.h"
#include "storage/SafeSave.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The result is part of the name on disk: with another constant or order of steps, lists already
// kept would no longer be found. The cast keeps bytes from 0x80 up from being sign-extended where
// char is signed.
uint64_t PathHash(const std::string& path) {
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (const char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Owns the descriptor, and may hold a negative one from a failed open. Copying is deleted because
// two owners would close the same number twice.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// One read may give fewer bytes than asked, so it loops until size bytes are in. A file that
// shrank since it was measured ends the loop with 0, and the string is cut to what came; bytes
// added since are not read.
std::string ReadWhole(int fd, int64_t size) {
    std::string bytes(static_cast<size_t>(size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw BookmarkFileError(std::string("it cannot be read (") + std::strerror(errno) +
                                    ")");
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

// The regular file open as fd, up to the largest a bookmark file may be.
std::string ReadRegular(int fd) {
    // Asks the open descriptor rather than the path, so the file measured is the file read. The
    // size is checked before ReadWhole allocates that much.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw BookmarkFileError("it is no regular file");
    if (info.st_size > kLargestBookmarkFile)
        throw BookmarkFileError("it is larger than a bookmark file may be");
    return ReadWhole(fd, info.st_size);
}

std::string DisplayOf(const std::string& path) {
    return TFilePath::FromNative(path).Display();
}
} // namespace

std::string StateFolderForBookmarks() {
    return JournalFolder();
}

std::string BookmarkStore::PlaceFor(const std::string& filePath) const {
    char name[40];
    std::snprintf(name, sizeof name, "bookmarks-%016llx.json",
                  static_cast<unsigned long long>(PathHash(filePath)));
    return folder_ + "/" + name;
}

BookmarkStore::Kept BookmarkStore::Load(const std::string& filePath) const {
    Kept kept;
    if (!Usable())
        return kept;
    const std::string place = PlaceFor(filePath);
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, and O_NONBLOCK keeps the open from waiting
    // on a pipe with no writer; ReadRegular then refuses the pipe.
    const OpenFile file(::open(place.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0 && errno == ENOENT)
        return kept;
    try {
        if (file.Get() < 0)
            throw BookmarkFileError(errno == ELOOP ? "it is a symbolic link"
                                                   : std::string("it cannot be opened (") +
                                                         std::strerror(errno) + ")");
        struct stat info {};
        // Mask 022 is the write bits of group and others: 0644 passes, 0664 leaves 020 and is
        // refused.
        if (::fstat(file.Get(), &info) != 0 || info.st_uid != ::geteuid() ||
            (info.st_mode & 022) != 0 || info.st_nlink != 1)
            throw BookmarkFileError("it is not a private file of yours");
        const std::string bytes = ReadRegular(file.Get());
        if (bytes.empty())
            return kept; // made, and ended before its first list was written
        BookmarkFileContents contents = ReadBookmarkFile(bytes);
        // Two paths may share a hash and so a place; only the full path stored in the list tells
        // them apart.
        if (!contents.file || contents.file->path != filePath)
            throw BookmarkFileError("it is kept for another file");
        kept.contents = std::move(contents);
    } catch (const BookmarkFileError& error) {
        // The rename replaces an earlier ".damaged" file, and moves a symbolic link itself, not
        // its target.
        const std::string aside = place + ".damaged";
        const bool setAside = ::rename(place.c_str(), aside.c_str()) == 0;
        kept.problem = "The bookmarks kept for " + DisplayOf(filePath) + " in " + DisplayOf(place) +
                       " cannot be used: " + error.what() + ". " +
                       (setAside ? "They were set aside as " + DisplayOf(aside) + "."
                                 : std::string("They could not be set aside."));
    }
    return kept;
}

void BookmarkStore::Keep(const BookmarkedFile& file, const std::vector<Bookmark>& marks) const {
    if (!Usable())
        return;
    const std::string place = PlaceFor(file.path);
    // An empty list is kept as no file at all, which Load reads as nothing kept.
    if (marks.empty()) {
        (void)::unlink(place.c_str());
        return;
    }
    // The safe save keeps an existing file's mode: a new list is made owner-only first.
    const int made = ::open(place.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // A failed open, as when the list already exists, does not stop the save; the descriptor is
    // only needed to create the file.
    if (made >= 0)
        ::close(made);
    const std::string bytes = WriteBookmarkFile(marks, &file);
    (void)SaveFileSafely(TFilePath::FromNative(place),
                         reinterpret_cast<const uint8_t*>(bytes.data()),
                         static_cast<int64_t>(bytes.size()));
}

// Unlike Load, it follows symbolic links and does not ask who owns the file, and it leaves a
// faulty file where it is.
BookmarkFileContents ReadBookmarkFileAt(const std::string& path) {
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0)
        throw BookmarkFileError(std::string("it cannot be opened (") + std::strerror(errno) + ")");
    return ReadBookmarkFile(ReadRegular(file.Get()));
}

void WriteBookmarkFileAt(const std::string& path, const std::vector<Bookmark>& marks) {
    const std::string bytes = WriteBookmarkFile(marks);
    (void)SaveFileSafely(TFilePath::FromNative(path),
                         reinterpret_cast<const uint8_t*>(bytes.data()),
                         static_cast<int64_t>(bytes.size()));
}
