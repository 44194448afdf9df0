// Saving keeps the file what it was: each row a real file in a folder of its own, saved over,
// and what the file, its links and its folder hold afterwards.
#include "storage/SafeSave.h"
#include "storage/Exceptions.h"
#include "storage/FileIdentity.h"
#include "storage/RandomAccessFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <map>
#include <optional>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

const std::string kOld = "the old contents, which a failed save keeps whole";
const std::string kNew = std::string(1 << 20, 'n') + "end";

// Users and a group that need not exist: the administrator can act as anyone.
constexpr uid_t kOwner = 41001;
constexpr uid_t kSaver = 41002;
constexpr gid_t kShared = 41003;

// SavedWithNotice: saved, and the user is told what of the file's identity could not be kept.
// Damaged: the save failed and the old contents could not be put back; the user is told where
// they are kept.
enum class Outcome { Saved, SavedWithNotice, CannotCreate, WriteError, Damaged, OtherError };

Outcome Save(const std::string& path, const std::string& bytes) {
    try {
        const std::string notice = SaveFileSafely(TFilePath::FromNative(path),
                                                  reinterpret_cast<const uint8_t*>(bytes.data()),
                                                  static_cast<int64_t>(bytes.size()));
        return notice.empty() ? Outcome::Saved : Outcome::SavedWithNotice;
    } catch (const EFCreateError&) {
        return Outcome::CannotCreate;
    } catch (const EWriteDamaged& damaged) {
        return damaged.Notice().find(" may be damaged") != std::string::npos ? Outcome::Damaged
                                                                             : Outcome::OtherError;
    } catch (const EWriteError&) {
        return Outcome::WriteError;
    } catch (...) {
        return Outcome::OtherError;
    }
}

// The save made by kSaver, a member of kShared, in a child process of its own.
Outcome SaveAsSaver(const std::string& path, const std::string& bytes) {
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t groups[] = {kShared};
        if (::setgroups(1, groups) != 0 || ::setgid(kSaver) != 0 || ::setuid(kSaver) != 0)
            ::_exit(static_cast<int>(Outcome::OtherError));
        ::_exit(static_cast<int>(Save(path, bytes)));
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return Outcome::OtherError;
    return static_cast<Outcome>(WEXITSTATUS(status));
}

// The save under a file-size limit below the new contents; SIGXFSZ is ignored at start-up.
Outcome SaveUnderSizeLimit(const std::string& path, const std::string& bytes) {
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = rlim_t{64} * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const Outcome outcome = Save(path, bytes);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    return outcome;
}

// The old file of the failed-restore cases (kOld, then a hole up to 2 MiB) with its first MiB
// rewritten: a save that changes only part of it.
Outcome SaveFirstMegabyteAsSaver(const std::string& path, const std::string&) {
    std::string bytes(size_t{1} << 20, 'n');
    bytes.resize(size_t{2} << 20);
    return SaveAsSaver(path, bytes);
}

std::string Read(const fs::path& path) {
    return ReadFileBytes(path);
}

void Write(const fs::path& path, const std::string& bytes) {
    WriteFileBytes(path, bytes);
}

struct stat StatOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

// An access ACL in the kernel's form: the owner rw, one more user r, the group r, mask r.
std::string AccessAcl() {
    std::string acl;
    auto put16 = [&](uint16_t v) { acl.append(reinterpret_cast<const char*>(&v), 2); };
    auto put32 = [&](uint32_t v) { acl.append(reinterpret_cast<const char*>(&v), 4); };
    put32(2);
    for (const auto& [tag, perm, id] :
         std::initializer_list<std::tuple<uint16_t, uint16_t, uint32_t>>{
             {0x01, 6, ~0u}, {0x02, 4, kOwner}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}}) {
        put16(tag);
        put16(perm);
        put32(id);
    }
    return acl;
}

std::string Attribute(const fs::path& path, const char* name) {
    char value[256];
    const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("<none>") : std::string(value, static_cast<size_t>(n));
}

// What a folder holds: each entry's kind and, for a regular file, its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const struct stat info = StatOf(entry.path());
        entries[entry.path().filename().string()] =
            S_ISREG(info.st_mode) ? Read(entry.path())
                                  : "kind " + std::to_string(info.st_mode >> 12);
    }
    return entries;
}

class Place {
public:
    Place()
        : folder(fs::path(dir.Path()) / "place"), cache(fs::path(dir.Path()) / "cache"),
          state(fs::path(dir.Path()) / "state") {
        fs::create_directory(folder);
        fs::create_directory(cache);
        fs::create_directory(state);
        ::chmod(dir.Path().c_str(), 0755);
        ::chmod(folder.c_str(), 0755); // the sweep of leftovers passes by a folder others write
        ::chmod(cache.c_str(), 0777);
        // Whoever saves makes its own state folder in it, shut to everyone else.
        ::chmod(state.c_str(), 0777);
    }
    ~Place() {
        if (mounted)
            ::umount2(folder.c_str(), MNT_DETACH);
    }
    // A small file system of its own in place of the folder.
    bool Mount(const char* options) {
        mounted = ::mount("orlimo-test", folder.c_str(), "tmpfs", 0, options) == 0;
        return mounted;
    }
    bool RemountReadOnly() {
        return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    TempDir dir;
    fs::path folder;
    fs::path cache;
    fs::path state;
    bool mounted = false;
};

struct SaveCase {
    const char* name;
    // Makes the case in place; the path to save to, or nothing when this system cannot make it
    // (the reason in skip).
    std::function<std::optional<fs::path>(Place&, std::string& skip)> arrange;
    Outcome expected;
    // What else must hold afterwards.
    std::function<void(const Place&, const fs::path& target)> check = {};
    Outcome (*save)(const std::string&, const std::string&) = Save;
};

bool Root() {
    return ::geteuid() == 0;
}

std::optional<fs::path> OldFile(Place& p, std::string&) {
    Write(p.folder / "old.bin", kOld);
    return p.folder / "old.bin";
}

std::optional<fs::path> HardLinked(Place& p, std::string& skip) {
    auto target = OldFile(p, skip);
    fs::create_hard_link(*target, p.folder / "other-name.bin");
    return target;
}

std::optional<fs::path> OnSmallDisk(Place& p, std::string& skip, bool linked) {
    if (!p.Mount("size=64k")) {
        skip = "cannot mount a small file system here";
        return std::nullopt;
    }
    return linked ? HardLinked(p, skip) : OldFile(p, skip);
}

// The cases that need another user make theirs as the administrator.
bool AsAdministrator(std::string& skip) {
    if (!Root())
        skip = "needs the administrator, to act as a second user";
    return Root();
}

void KeptIdentity(const fs::path& target, uid_t uid, gid_t gid, mode_t mode) {
    const struct stat info = StatOf(target);
    EXPECT_EQ(info.st_uid, uid);
    EXPECT_EQ(info.st_gid, gid);
    EXPECT_EQ(info.st_mode & 07777, mode);
}

// A file of kSaver's, in a folder that kSaver owns and may write.
std::optional<fs::path> SaversFile(Place& p, std::string& skip, mode_t mode) {
    if (!AsAdministrator(skip))
        return std::nullopt;
    auto target = OldFile(p, skip);
    ::chown(p.folder.c_str(), kSaver, kSaver);
    ::chown(target->c_str(), kSaver, kSaver);
    ::chmod(target->c_str(), mode);
    return target;
}

// kSaver's own file, in a folder of kSaver's beside the shared one.
fs::path SaversHome(const Place& p) {
    return fs::path(p.dir.Path()) / "home";
}

// A symlink in a folder that everyone may write and each may only remove their own files from
// (as /tmp), made by owner and leading to a file in kSaver's home.
std::optional<fs::path> LinkInSharedFolder(Place& p, std::string& skip, const char* to,
                                           uid_t owner) {
    if (!AsAdministrator(skip))
        return std::nullopt;
    const fs::path home = SaversHome(p);
    fs::create_directory(home);
    ::chown(home.c_str(), kSaver, kSaver);
    Write(home / "precious.txt", kOld);
    ::chown((home / "precious.txt").c_str(), kSaver, kSaver);
    ::chmod(p.folder.c_str(), 01777);
    const fs::path link = p.folder / "shared.bin";
    fs::create_symlink(home / to, link);
    ::lchown(link.c_str(), owner, owner);
    return link;
}

// A file capability in the kernel's form (revision 2, effective): CAP_NET_BIND_SERVICE.
std::string Capability() {
    const uint32_t words[] = {0x02000001, 1u << 10, 0, 0, 0};
    return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

bool GiveCapability(const fs::path& path, std::string& skip) {
    const std::string value = Capability();
    if (::setxattr(path.c_str(), "security.capability", value.data(), value.size(), 0) == 0)
        return true;
    skip = "this file system keeps no file capabilities";
    return false;
}

// A sparse file of 2 MiB on a file system of 64 KiB: the new bytes fill its holes until the disk
// is full, and putting the old ones back needs room that is no longer there.
std::optional<fs::path> SparseOnAFullDisk(Place& p, std::string& skip) {
    if (!AsAdministrator(skip) || !p.Mount("size=64k,mode=0755")) {
        skip = skip.empty() ? "cannot mount a small file system here" : skip;
        return std::nullopt;
    }
    auto target = OldFile(p, skip);
    fs::resize_file(*target, 2 << 20);
    ::chown(target->c_str(), kSaver, kSaver);
    return target;
}

// The one copy kept in the state folder holds the whole old file.
void ExpectTheWholeOldFileKept(const Place& p, const fs::path&) {
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(p.state / "orlimo"))
        kept.push_back(Read(entry.path()));
    std::string old = kOld;
    old.resize(2 << 20);
    EXPECT_EQ(kept, std::vector<std::string>{old});
}

const SaveCase kCases[] = {
    {"NewFileTakesTheUmask",
     [](Place& p, std::string&) { return std::optional(p.folder / "new.bin"); }, Outcome::Saved,
     [](const Place&, const fs::path& target) {
         const mode_t mask = ::umask(0);
         ::umask(mask);
         EXPECT_EQ(StatOf(target).st_mode & 07777, 0666u & ~mask);
     }},
    {"OrdinaryFileKeepsModeAclAndAttributes",
     [](Place& p, std::string& skip) -> std::optional<fs::path> {
         auto target = OldFile(p, skip);
         ::chmod(target->c_str(), 0640);
         const std::string acl = AccessAcl();
         if (::setxattr(target->c_str(), "user.orlimo", "kept", 4, 0) != 0 ||
             ::setxattr(target->c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) !=
                 0) {
             skip = "this file system keeps no ACLs or attributes";
             return std::nullopt;
         }
         return target;
     },
     Outcome::Saved,
     [](const Place&, const fs::path& target) {
         EXPECT_EQ(StatOf(target).st_mode & 07777, 0640u);
         EXPECT_EQ(Attribute(target, "user.orlimo"), "kept");
         EXPECT_EQ(Attribute(target, "system.posix_acl_access"), AccessAcl());
     }},
    {"HardLinkShowsTheNewBytesUnderBothNames", HardLinked, Outcome::Saved,
     [](const Place& p, const fs::path& target) {
         EXPECT_EQ(Read(p.folder / "other-name.bin"), kNew);
         EXPECT_EQ(StatOf(target).st_ino, StatOf(p.folder / "other-name.bin").st_ino);
     }},
    {"SymlinkWritesItsTargetAndStaysALink",
     [](Place& p, std::string& skip) -> std::optional<fs::path> {
         OldFile(p, skip);
         fs::create_symlink("old.bin", p.folder / "link");
         return p.folder / "link";
     },
     Outcome::Saved,
     [](const Place& p, const fs::path& target) {
         EXPECT_TRUE(fs::is_symlink(target));
         EXPECT_EQ(Read(p.folder / "old.bin"), kNew);
     }},
    {"WritableFileInAFolderTheUserCannotWrite",
     [](Place& p, std::string& skip) -> std::optional<fs::path> {
         if (!AsAdministrator(skip))
             return std::nullopt;
         auto target = OldFile(p, skip);
         ::chown(target->c_str(), kSaver, kSaver);
         ::chmod(p.folder.c_str(), 0755);
         return target;
     },
     Outcome::Saved,
     [](const Place& p, const fs::path& target) {
         KeptIdentity(target, kSaver, kSaver, 0644);
         EXPECT_TRUE(fs::is_empty(p.state / "orlimo")); // the copy aside went there, and away
     },
     SaveAsSaver},
    {"GroupWritableFileOfAnotherOwnerKeepsItsOwner",
     [](Place& p, std::string& skip) -> std::optional<fs::path> {
         if (!AsAdministrator(skip))
             return std::nullopt;
         auto target = OldFile(p, skip);
         ::chown(target->c_str(), kOwner, kShared);
         ::chmod(target->c_str(), 0664);
         ::chown(p.folder.c_str(), kOwner, kShared);
         ::chmod(p.folder.c_str(), 0775);
         return target;
     },
     Outcome::Saved,
     [](const Place&, const fs::path& target) { KeptIdentity(target, kOwner, kShared, 0664); },
     SaveAsSaver},
    {"CharacterDeviceIsNotReplaced",
     [](Place& p, std::string& skip) -> std::optional<fs::path> {
         if (::mknod((p.folder / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
             skip = "cannot make a device node here";
             return std::nullopt;
         }
         return p.folder / "null";
     },
     Outcome::CannotCreate,
     [](const Place&, const fs::path& target) { EXPECT_TRUE(fs::is_character_file(target)); }},
    {"FifoIsNotReplaced",
     [](Place& p, std::string&) -> std::optional<fs::path> {
         ::mkfifo((p.folder / "pipe").c_str(), 0666);
         return p.folder / "pipe";
     },
     Outcome::CannotCreate,
     [](const Place&, const fs::path& target) { EXPECT_TRUE(fs::is_fifo(target)); }},
    {"SocketIsNotReplaced",
     [](Place& p, std::string&) -> std::optional<fs::path> {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = (p.folder / "socket").string();
         path.copy(address.sun_path, sizeof address.sun_path - 1);
         const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         ::close(fd);
         return bound ? std::optional(p.folder / "socket") : std::nullopt;
     },
     Outcome::CannotCreate,
     [](const Place&, const fs::path& target) { EXPECT_TRUE(fs::is_socket(target)); }},
    {"MissingFolder",
     [](Place& p, std::string&) { return std::optional(p.folder / "no" / "such.bin"); },
     Outcome::CannotCreate,
     [](const Place& p, const fs::path&) { EXPECT_FALSE(fs::exists(p.folder / "no")); }},
    {"DiskFull", [](Place& p, std::string& skip) { return OnSmallDisk(p, skip, false); },
     Outcome::WriteError},
    {"DiskFullInPlace", [](Place& p, std::string& skip) { return OnSmallDisk(p, skip, true); },
     Outcome::WriteError},
    {"ReadOnlyMount",
     [](Place& p, std::string& skip) -> std::optional<fs::path> {
         auto target = OnSmallDisk(p, skip, false);
         if (target && !p.RemountReadOnly()) {
             skip = "cannot make the file system read-only";
             return std::nullopt;
         }
         return target;
     },
     Outcome::CannotCreate},
    {"FileSizeLimit", OldFile, Outcome::WriteError, {}, SaveUnderSizeLimit},
    {"FileSizeLimitInPlace", HardLinked, Outcome::WriteError, {}, SaveUnderSizeLimit},
    // Another user's link, planted where the saver's file was, leads nowhere.
    {"LinkAnotherUserPlantedInASharedFolderIsNotFollowed",
     [](Place& p, std::string& skip) {
         return LinkInSharedFolder(p, skip, "precious.txt", kOwner);
     },
     Outcome::CannotCreate,
     [](const Place& p, const fs::path&) { EXPECT_EQ(Read(SaversHome(p) / "precious.txt"), kOld); },
     SaveAsSaver},
    {"DanglingLinkAnotherUserPlantedMakesNoFile",
     [](Place& p, std::string& skip) { return LinkInSharedFolder(p, skip, "new.txt", kOwner); },
     Outcome::CannotCreate,
     [](const Place& p, const fs::path&) { EXPECT_FALSE(fs::exists(SaversHome(p) / "new.txt")); },
     SaveAsSaver},
    {"OwnLinkInASharedFolderIsFollowed",
     [](Place& p, std::string& skip) {
         return LinkInSharedFolder(p, skip, "precious.txt", kSaver);
     },
     Outcome::Saved,
     [](const Place& p, const fs::path& target) {
         EXPECT_TRUE(fs::is_symlink(target));
         EXPECT_EQ(Read(SaversHome(p) / "precious.txt"), kNew);
     },
     SaveAsSaver},
    {"ReadOnlyFileIsRefused", [](Place& p, std::string& skip) { return SaversFile(p, skip, 0444); },
     Outcome::CannotCreate,
     [](const Place&, const fs::path& target) { KeptIdentity(target, kSaver, kSaver, 0444); },
     SaveAsSaver},
    {"SetIdBitsAreKept", [](Place& p, std::string& skip) { return SaversFile(p, skip, 06755); },
     Outcome::Saved,
     [](const Place&, const fs::path& target) { KeptIdentity(target, kSaver, kSaver, 06755); },
     SaveAsSaver},
    {"FileCapabilitiesAreKept",
     [](Place& p, std::string& skip) -> std::optional<fs::path> {
         auto target = OldFile(p, skip);
         return GiveCapability(*target, skip) ? target : std::nullopt;
     },
     Outcome::Saved,
     [](const Place&, const fs::path& target) {
         EXPECT_EQ(Attribute(target, "security.capability"), Capability());
     }},
    // Only the administrator may give a file capabilities: the saver is told they are gone.
    {"FileCapabilitiesTheUserCannotGiveAreToldOf",
     [](Place& p, std::string& skip) -> std::optional<fs::path> {
         auto target = SaversFile(p, skip, 0755);
         return target && GiveCapability(*target, skip) ? target : std::nullopt;
     },
     Outcome::SavedWithNotice,
     {},
     SaveAsSaver},
    {"FileMountedOverItsNameIsWrittenInPlace",
     [](Place& p, std::string& skip) -> std::optional<fs::path> {
         if (!AsAdministrator(skip))
             return std::nullopt;
         auto target = OldFile(p, skip);
         const fs::path source = fs::path(p.dir.Path()) / "source.bin";
         Write(source, kOld);
         if (::mount(source.c_str(), target->c_str(), nullptr, MS_BIND, nullptr) != 0) {
             skip = "cannot bind-mount a file here";
             return std::nullopt;
         }
         return target;
     },
     Outcome::Saved,
     [](const Place& p, const fs::path& target) {
         ::umount2(target.c_str(), MNT_DETACH);
         EXPECT_EQ(Read(fs::path(p.dir.Path()) / "source.bin"), kNew);
     }},
    // A sparse file on a full disk: the new bytes fill its holes until the disk is full, and
    // putting the old ones back needs room that is no longer there.
    {"FailedRestoreSaysWhereTheOldContentsAreKept", SparseOnAFullDisk, Outcome::Damaged,
     ExpectTheWholeOldFileKept, SaveAsSaver},
    // The same when the save changes only part of the file: the copy kept is made whole from the
    // file's unchanged bytes and the journal's.
    {"FailedRestoreOfAPartSaysWhereTheOldContentsAreKept", SparseOnAFullDisk, Outcome::Damaged,
     ExpectTheWholeOldFileKept, SaveFirstMegabyteAsSaver},
};

class SafeSave : public testing::TestWithParam<SaveCase> {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            const char* previous = std::getenv(name);
            previousFolders.emplace_back(name, previous ? std::optional<std::string>(previous)
                                                        : std::nullopt);
        }
        ::setenv("XDG_CACHE_HOME", place.cache.c_str(), 1);
        ::setenv("XDG_STATE_HOME", place.state.c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, previous] : previousFolders) {
            if (previous)
                ::setenv(name, previous->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

    Place place;
    std::vector<std::pair<const char*, std::optional<std::string>>> previousFolders;
};

TEST_P(SafeSave, KeepsTheFileWhatItWas) {
    const SaveCase& c = GetParam();
    std::string skip;
    const auto target = c.arrange(place, skip);
    if (!target)
        GTEST_SKIP() << skip;
    auto expected = Snapshot(place.folder);
    const bool regular = fs::is_regular_file(*target);

    EXPECT_EQ(c.save(target->string(), kNew), c.expected);

    // The target's own bytes change on success; nothing else in the folder changes, and no
    // temporary or backup file stays behind.
    // A damaged file is what the check looks at, with the copy that keeps its old contents.
    if (c.expected == Outcome::Saved || c.expected == Outcome::SavedWithNotice) {
        EXPECT_EQ(Read(*target), kNew);
        if (!fs::is_symlink(*target))
            expected[target->filename().string()] = kNew;
        else if (fs::exists(place.folder / "old.bin"))
            expected["old.bin"] = kNew;
        if (fs::exists(place.folder / "other-name.bin"))
            expected["other-name.bin"] = kNew;
    } else if (regular && c.expected != Outcome::Damaged) {
        EXPECT_EQ(Read(*target), kOld);
    }
    if (c.expected != Outcome::Damaged) {
        EXPECT_EQ(Snapshot(place.folder), expected);
        for (const fs::path& own : {place.cache, place.state})
            for (const auto& entry : fs::recursive_directory_iterator(own))
                EXPECT_TRUE(entry.is_directory() ||
                            IsRollBackNote(entry.path().filename().string()))
                    << "left behind: " << entry.path();
    }
    if (c.check)
        c.check(place, *target);
}

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SafeSave, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file saved in place gets exactly the new bytes, however they differ from the old: a few
// edits, a longer or a shorter end, none at all.
TEST(SafeSaveInPlace, WritesExactlyTheNewBytesWhateverChanged) {
    std::string old(3 << 20, 'o');
    for (size_t i = 0; i < old.size(); i += 4099)
        old[i] = static_cast<char>(i);
    const auto edited = [&](std::initializer_list<size_t> at, size_t size) {
        std::string bytes = old;
        for (const size_t offset : at)
            bytes[offset] = '!';
        bytes.resize(size, 'x');
        return bytes;
    };
    const std::string cases[] = {
        old,
        edited({0, 70000, old.size() - 1}, old.size()),
        edited({65535, 65536}, old.size() + 12345),
        edited({1 << 20}, 100000),
        edited({}, 0),
        std::string(5, 'y'),
    };
    for (const std::string& bytes : cases) {
        Place place;
        Write(place.folder / "old.bin", old);
        fs::create_hard_link(place.folder / "old.bin", place.folder / "other-name.bin");
        EXPECT_EQ(Save((place.folder / "old.bin").string(), bytes), Outcome::Saved);
        EXPECT_TRUE(Read(place.folder / "other-name.bin") == bytes) << bytes.size();
        EXPECT_EQ(std::distance(fs::directory_iterator(place.folder), fs::directory_iterator()), 2);
    }
}

// The progress of a large save: the bytes done after each large write, up to the whole.
TEST(SafeSaveProgress, TellsTheBytesWrittenUpToTheWhole) {
    Place place;
    const std::string bytes(40 << 20, 'p');
    std::vector<int64_t> told;
    SaveFileSafely(TFilePath::FromNative((place.folder / "big.bin").string()),
                   reinterpret_cast<const uint8_t*>(bytes.data()),
                   static_cast<int64_t>(bytes.size()), [&](int64_t done) { told.push_back(done); });
    ASSERT_GE(told.size(), 2u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(fs::file_size(place.folder / "big.bin"), bytes.size());
}

// The new file is shut to everyone while it takes the old one's identity: a user whom the old
// file's ACL keeps out (though the mode's group bits, which show the ACL's mask, would let in)
// never finds it open to them between two of the steps.
const char* const kAclName = "system.posix_acl_access";
std::string wantedAcl;
int identitySteps = 0;
bool openToOthers = false;

void LookAtNewFile(int fd) {
    ++identitySteps;
    struct stat info {};
    char value[256];
    const ssize_t n = ::fgetxattr(fd, kAclName, value, sizeof value);
    const bool hasTheAcl = n >= 0 && std::string(value, static_cast<size_t>(n)) == wantedAcl;
    if (::fstat(fd, &info) != 0 || ((info.st_mode & 077) != 0 && !hasTheAcl))
        openToOthers = true;
}

TEST(SafeSaveIdentity, TheNewFileIsOpenToNobodyTheOldAclKeepsOut) {
    Place place;
    const fs::path target = place.folder / "old.bin";
    Write(target, kOld);
    ::chmod(target.c_str(), 0640);
    // The owner rw, kOwner r, the owning group nothing, mask r, others nothing.
    std::string acl;
    auto put16 = [&](uint16_t v) { acl.append(reinterpret_cast<const char*>(&v), 2); };
    auto put32 = [&](uint32_t v) { acl.append(reinterpret_cast<const char*>(&v), 4); };
    put32(2);
    for (const auto& [tag, perm, id] :
         std::initializer_list<std::tuple<uint16_t, uint16_t, uint32_t>>{
             {0x01, 6, ~0u}, {0x02, 4, kOwner}, {0x04, 0, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}}) {
        put16(tag);
        put16(perm);
        put32(id);
    }
    if (::setxattr(target.c_str(), kAclName, acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no ACLs";
    wantedAcl = acl;
    SetIdentityStepObserver(LookAtNewFile);
    const Outcome outcome = Save(target.string(), kNew);
    SetIdentityStepObserver(nullptr);
    EXPECT_EQ(outcome, Outcome::Saved);
    EXPECT_GT(identitySteps, 0);
    EXPECT_FALSE(openToOthers);
    EXPECT_EQ(Attribute(target, kAclName), acl);
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0640u);
}

// What saves of ended processes left beside a file goes when a file of that folder is next saved
// or opened; only that.
TEST(SafeSaveLeftovers, OnlyEndedSavesOwnTemporaryFilesAreRemoved) {
    Place place;
    const fs::path target = place.folder / "old.bin";
    Write(target, kOld);
    const char* const ended = ".old.bin.0123abcd.tmp";
    const char* const running = ".old.bin.89abcdef.tmp";
    const char* const notOurs[] = {".old.bin.tmp", ".old.bin.0123abcd.tmp~", "old.bin.0123abcd.tmp",
                                   ".old.bin.0123ABCD.tmp", ".old.bin.01234567.bak"};
    Write(place.folder / ended, "left by a killed save");
    Write(place.folder / running, "being written");
    const int held = ::open((place.folder / running).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    for (const char* name : notOurs)
        Write(place.folder / name, "someone else's");
    const fs::path othersUser = place.folder / ".old.bin.deadbeef.tmp";
    if (Root()) {
        Write(othersUser, "another user's");
        ::chown(othersUser.c_str(), kOwner, kOwner);
    }

    EXPECT_EQ(Save(target.string(), kNew), Outcome::Saved);
    EXPECT_FALSE(fs::exists(place.folder / ended));
    EXPECT_TRUE(fs::exists(place.folder / running));
    for (const char* name : notOurs)
        EXPECT_TRUE(fs::exists(place.folder / name)) << name;
    if (Root()) {
        EXPECT_TRUE(fs::exists(othersUser));
    }

    Write(place.folder / ended, "left by another killed save");
    (void)RecoverInterruptedSaves(TFilePath::FromNative(target.string()));
    EXPECT_FALSE(fs::exists(place.folder / ended)) << "opening a file of the folder removes it";
    EXPECT_TRUE(fs::exists(place.folder / running));
    ::close(held);
}

// The questions before a save name the file it will write: a link's target, not the link.
TEST(SafeSaveTarget, FileWrittenByNamesALinksTarget) {
    Place place;
    Write(place.folder / "old.bin", kOld);
    fs::create_symlink("old.bin", place.folder / "link");
    fs::create_symlink("link", place.folder / "link-to-link");
    const std::string folder = fs::canonical(place.folder).string();
    for (const char* name : {"link", "link-to-link"})
        EXPECT_EQ(FileWrittenBy(TFilePath::FromNative((place.folder / name).string())).Native(),
                  folder + "/old.bin")
            << name;
    const std::string plain = (place.folder / "old.bin").string();
    EXPECT_EQ(FileWrittenBy(TFilePath::FromNative(plain)).Native(), plain);
    const std::string missing = (place.folder / "missing.bin").string();
    EXPECT_EQ(FileWrittenBy(TFilePath::FromNative(missing)).Native(), missing);
}

} // namespace
