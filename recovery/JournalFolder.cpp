/*
 * Finds the private folder that holds the journals and tells whose each one is. JournalFolder
 * settles and checks the folder, NewJournalPath names a journal by process id and serial number,
 * and HeaderForThisProcess records that id with the process's start time, which WriterRuns later
 * compares with /proc. AllJournals lists the journals whose headers can be read and JournalsFor
 * narrows them to one file; UnreadableJournals lists the rest, for which only the file name still
 * tells the writer. The suffix and the id at the start of the name therefore have to stay the same
 * in naming and listing.
 */
#include "recovery/JournalFolder.h"

#include "recovery/JournalReader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <pwd.h>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* kSuffix = ".journal";

std::string StateHome() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative value would depend on the working directory, so it counts as unset; the same goes
    // for HOME below, which gives way to the user database.
    if (state && state[0] == '/')
        return state;
    const char* home = std::getenv("HOME");
    std::string base = home && home[0] == '/' ? home : "";
    if (base.empty())
        if (const passwd* user = getpwuid(geteuid()); user && user->pw_dir)
            base = user->pw_dir;
    return base.empty() ? std::string() : base + "/.local/state";
}

// Makes each missing folder of path; those above the last are made as mkdir -p makes them.
void MakeFolders(const std::string& path) {
    // For /a/b/c the loop makes /a and /a/b, and the last call makes the whole path. Results are
    // ignored because a folder that already stands fails too; JournalFolder judges what is there
    // afterwards.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        (void)mkdir(path.substr(0, slash).c_str(), 0700);
    (void)mkdir(path.c_str(), 0700);
}

// Another user's folder, or one others may enter, could be used to forge journals or read them.
bool OwnedPrivateFolder(const std::string& path) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test.
    if (lstat(path.c_str(), &info) != 0)
        return false;
    // The mask picks the group's and others' bits: mode 0700 leaves 0 and passes, 0750 leaves 050
    // and fails.
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

int64_t Nanoseconds(const timespec& time) {
    return int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}
} // namespace

std::string JournalFolder() {
    const std::string home = StateHome();
    if (home.empty())
        return {};
    const std::string path = home + "/orlimo";
    MakeFolders(path);
    // Checked after the making, so that a folder that stood before is held to the same rules.
    return OwnedPrivateFolder(path) ? path : std::string();
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    const FileIdentity identity = FileIdentity::AtPath(path);
    if (!identity.Known())
        return std::nullopt;
    return identity;
}

std::optional<uint64_t> ProcessStart(int pid) {
    if (pid <= 0)
        return std::nullopt;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    // The name in parentheses may hold spaces and parentheses of its own; the fields follow the
    // last one: state is the third field, the start time the twenty-second.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    // For "77 (a) b) S 1 ..." this leaves " S 1 ...", so the first word read is field 3, and the
    // loop ends with field 22 in hand.
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int index = 3; index <= 22; ++index) {
        if (!(fields >> field))
            return std::nullopt;
        // An ended process keeps its entry in /proc until its parent collects it, so the entry
        // alone does not prove that it runs.
        if (index == 3 && (field == "Z" || field == "X"))
            return std::nullopt; // ended, not yet reaped
    }
    return std::strtoull(field.c_str(), nullptr, 10);
}

JournalHeader HeaderForThisProcess(const std::string& path, const FileIdentity& identity) {
    JournalHeader header;
    header.path = path;
    header.file = identity;
    header.pid = static_cast<int32_t>(getpid());
    header.processStart = ProcessStart(getpid()).value_or(0);
    header.createdNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    return header;
}

bool WriterRuns(const JournalHeader& header) {
    // The id alone is not enough: if the header says start 1200 and the process now holding the id
    // started at 9800, the writer is gone.
    const std::optional<uint64_t> start = ProcessStart(header.pid);
    return start && *start == header.processStart;
}

std::vector<FoundJournal> AllJournals(const std::string& folder) {
    std::vector<FoundJournal> found;
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return found;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        // The length test passes over a file named just ".journal".
        if (name.size() <= std::string(kSuffix).size() || !name.ends_with(kSuffix))
            continue;
        FoundJournal journal{folder + "/" + name, {}, 0};
        struct stat info {};
        // The file's type and owner are tested before its header is read, so a pipe, whose opening
        // could block, is never opened.
        if (lstat(journal.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != geteuid() || !ReadJournalHeader(journal.path, journal.header))
            continue;
        journal.lastChangeNs = Nanoseconds(info.st_mtim);
        found.push_back(std::move(journal));
    }
    closedir(listing);
    std::sort(found.begin(), found.end(), [](const FoundJournal& a, const FoundJournal& b) {
        return a.lastChangeNs > b.lastChangeNs;
    });
    return found;
}

// A journal is named for the process that writes it: one that runs may be writing its header.
bool WriterMayRun(const std::string& name) {
    // atoi stops at the dash: "4242-3.journal" gives 4242. A name that does not begin with a
    // number gives 0 and counts as having no writer. With no header there is no start time to
    // compare, so any running process with that id holds the journal back.
    const int pid = std::atoi(name.c_str());
    return pid > 0 && ProcessStart(pid).has_value();
}

std::vector<std::string> UnreadableJournals(const std::string& folder) {
    std::vector<std::string> found;
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return found;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() <= std::string(kSuffix).size() || !name.ends_with(kSuffix))
            continue;
        const std::string path = folder + "/" + name;
        struct stat info {};
        JournalHeader header;
        if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
            ReadJournalHeader(path, header) || WriterMayRun(name))
            continue;
        found.push_back(path);
    }
    closedir(listing);
    // readdir gives no fixed order; sorting by path makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<FoundJournal> JournalsFor(const std::string& folder, const std::string& filePath) {
    std::vector<FoundJournal> found = AllJournals(folder);
    // Paths are compared byte for byte, so another spelling of the same file does not match.
    // Erasing keeps the newest-first order.
    std::erase_if(found, [&](const FoundJournal& j) { return j.header.path != filePath; });
    return found;
}

std::string NewJournalPath(const std::string& folder) {
    // Kept across calls, so this process gets a new name each time, even if the file for the last
    // one was not created yet.
    static int serial = 0;
    const std::string stem = folder + "/" + std::to_string(getpid()) + "-";
    // A name left by an earlier process with the same id is never reused: the journal is
    // created only where no file stands.
    while (true) {
        std::string path = stem + std::to_string(++serial) + kSuffix;
        struct stat info {};
        // If 4242-1.journal stands, 4242-2.journal is tried next. lstat also counts a dangling
        // link as a name taken.
        if (lstat(path.c_str(), &info) != 0 && errno == ENOENT)
            return path;
    }
}
