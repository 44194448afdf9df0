/*
 * Keeps a table of reference-counted names in the file system, using flock to tell whether the
 * process behind a reference still lives. Adding, finding and counting take the table lock and go
 * through FindAtom, which sweeps the matching atom before reporting it, so ended processes are not
 * counted. Deleting starts from Held(), this process's own list, and takes the lock only once it
 * has a reference to remove. Window serving is requested after each successful add and stopped
 * when Held() becomes empty.
 */
#include "platform/win/GlobalAtoms.h"

#include "platform/win/RuntimeFolder.h"
#include "platform/win/WindowServer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The table lives in files: a folder per atom named by its number in hexadecimal, holding the
// atom's name and one file per reference. The adding process keeps each reference file open
// with an exclusive lock; a reference file that anyone can lock has lost its process and is
// swept away. Every operation holds the lock of the whole table.
// A process that holds an atom may be looked up by another (the guard finds the running
// instance's window after finding its atom), so it serves its windows for as long as it holds
// one; a process without atoms has no socket.

namespace {

constexpr ATOM kFirstAtom = 0xC000;
constexpr size_t kMaxNameLength = 255;

// The descriptor has to stay open as long as the reference counts: closing it drops the lock, and
// the next sweep would remove the file.
struct HeldReference {
    int fd;
    std::string path;
};

// The references this process holds, by atom.
std::map<ATOM, std::vector<HeldReference>>& Held() {
    static std::map<ATOM, std::vector<HeldReference>> held;
    return held;
}

class TableLock {
public:
    explicit TableLock(const std::string& folder) {
        // An empty folder means there is no usable table; going on would try to open "/.lock" in
        // the root directory.
        if (folder.empty())
            return;
        fd_ = open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // This waits until any other process has released the table. Closing the descriptor is
        // what releases it again, so the lock lasts exactly as long as this object.
        if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~TableLock() {
        if (fd_ >= 0)
            close(fd_);
    }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Names starting with a dot are left out, which skips "." and ".." as well as the table's own
// .lock file.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

std::string AtomFolder(const std::string& table, ATOM atom) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04x", atom);
    return table + "/" + hex;
}

// Accepts exactly four hexadecimal digits from kFirstAtom up: "c001" gives 0xC001, while "0abc" is
// refused as too low. The digit check comes first because std::stoul throws on text it cannot
// convert.
std::optional<ATOM> AtomOfFolderName(const std::string& name) {
    if (name.size() != 4 || !std::all_of(name.begin(), name.end(), ::isxdigit))
        return std::nullopt;
    const auto atom = static_cast<ATOM>(std::stoul(name, nullptr, 16));
    return atom >= kFirstAtom ? std::optional<ATOM>(atom) : std::nullopt;
}

std::string ReadName(const std::string& atomFolder) {
    std::string name;
    if (FILE* file = std::fopen((atomFolder + "/name").c_str(), "rbe")) {
        // One byte more than the longest valid name, so an overlong file reads as 256 characters
        // and matches no valid name. A file that cannot be opened reads as empty, which ValidName
        // never lets through as a wanted name either.
        char buffer[kMaxNameLength + 1];
        name.assign(buffer, std::fread(buffer, 1, sizeof buffer, file));
        std::fclose(file);
    }
    return name;
}

bool WriteName(const std::string& atomFolder, const std::string& name) {
    FILE* file = std::fopen((atomFolder + "/name").c_str(), "wbe");
    if (!file)
        return false;
    const bool written = std::fwrite(name.data(), 1, name.size(), file) == name.size();
    // Written data may still sit in the stream's buffer, so a full disk can show only when fclose
    // flushes it; both results count.
    return std::fclose(file) == 0 && written;
}

// A flock lock belongs to one opening of the file, so the fresh open here conflicts even with
// references this same process holds. A file that cannot be opened counts as live and is kept.
bool Orphaned(const std::string& referencePath) {
    const int fd = open(referencePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool orphaned = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return orphaned;
}

// Sweeps the references of ended processes; removes the atom when none is left. Returns the
// number of live references.
int SweepAtom(const std::string& atomFolder) {
    int live = 0;
    for (const std::string& entry : FolderEntries(atomFolder)) {
        if (entry == "name")
            continue;
        const std::string path = atomFolder + "/" + entry;
        if (Orphaned(path))
            unlink(path.c_str());
        else
            ++live;
    }
    // The name file goes first because rmdir removes only empty folders.
    if (live == 0) {
        unlink((atomFolder + "/name").c_str());
        rmdir(atomFolder.c_str());
    }
    return live;
}

struct Found {
    ATOM atom = 0;
    int references = 0;
};

Found FindAtom(const std::string& table, const std::string& name) {
    const std::string wanted = Lower(name);
    for (const std::string& entry : FolderEntries(table)) {
        const std::optional<ATOM> atom = AtomOfFolderName(entry);
        if (!atom)
            continue;
        const std::string folder = table + "/" + entry;
        if (Lower(ReadName(folder)) != wanted)
            continue;
        // A matching atom without live references has just been removed by the sweep, so the
        // search goes on and the name counts as unknown.
        if (const int references = SweepAtom(folder); references > 0)
            return {*atom, references};
    }
    return {};
}

ATOM CreateAtom(const std::string& table, const std::string& name) {
    // The counter is wider than ATOM, as a 16-bit one would wrap from 0xFFFF to 0 and never end
    // the loop. mkdir both tests and claims a number: with c000 taken, the next try is c001.
    for (unsigned atom = kFirstAtom; atom <= 0xFFFF; ++atom) {
        const std::string folder = AtomFolder(table, static_cast<ATOM>(atom));
        if (mkdir(folder.c_str(), 0700) != 0)
            continue;
        if (WriteName(folder, name))
            return static_cast<ATOM>(atom);
        unlink((folder + "/name").c_str());
        rmdir(folder.c_str());
        return 0;
    }
    return 0;
}

bool AddReference(const std::string& table, ATOM atom) {
    static unsigned sequence = 0;
    // The process id and a running number keep file names apart, such as 4711-1 and 4711-2 for two
    // references of one process; O_EXCL refuses a name that already exists.
    const std::string path =
        AtomFolder(table, atom) + "/" + std::to_string(getpid()) + "-" + std::to_string(++sequence);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        unlink(path.c_str());
        return false;
    }
    Held()[atom].push_back({fd, path});
    return true;
}

bool ValidName(const char* name) {
    return name && *name && std::char_traits<char>::length(name) <= kMaxNameLength;
}

std::string TableFolder() {
    return UserRuntimeFolder("orlimo-atoms");
}

} // namespace

ATOM GlobalAddAtomA(const char* name) {
    const std::string table = TableFolder();
    TableLock lock(table);
    if (!ValidName(name) || !lock.Held())
        return 0;
    ATOM atom = FindAtom(table, name).atom;
    if (!atom)
        atom = CreateAtom(table, name);
    if (!atom || !AddReference(table, atom)) {
        // The sweep undoes a newly created atom that got no reference, and leaves one that other
        // live references still hold.
        if (atom)
            SweepAtom(AtomFolder(table, atom));
        return 0;
    }
    ServeWindows();
    return atom;
}

ATOM GlobalFindAtomA(const char* name) {
    const std::string table = TableFolder();
    TableLock lock(table);
    if (!ValidName(name) || !lock.Held())
        return 0;
    return FindAtom(table, name).atom;
}

ATOM GlobalDeleteAtom(ATOM atom) {
    auto found = Held().find(atom);
    if (found == Held().end())
        return atom;
    // Copied because pop_back destroys the element; the newest reference to the atom goes first.
    const HeldReference reference = found->second.back();
    found->second.pop_back();
    if (found->second.empty())
        Held().erase(found);
    // Cutting the last part off ".../c000/4711-1" gives the atom's folder, and cutting once more
    // gives the table to lock.
    const std::string atomFolder = reference.path.substr(0, reference.path.rfind('/'));
    TableLock lock(atomFolder.substr(0, atomFolder.rfind('/')));
    unlink(reference.path.c_str());
    close(reference.fd);
    // Without the table lock the reference itself is still given up, and an emptied atom folder
    // stays until a later lookup of its name sweeps it.
    if (lock.Held())
        SweepAtom(atomFolder);
    if (Held().empty())
        StopServingWindows();
    return 0;
}

int GlobalAtomReferences(const char* name) {
    const std::string table = TableFolder();
    TableLock lock(table);
    if (!ValidName(name) || !lock.Held())
        return 0;
    return FindAtom(table, name).references;
}
