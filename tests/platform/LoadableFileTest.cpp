// Opening what is not a regular file, and files that change while they are read: never a hang,
// never an endless read, never a crash.
#include "storage/LoadableFile.h"
#include "platform/MemoryStream.h"
#include "storage/Exceptions.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <ostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct NotAFile {
    const char* name;
    std::function<std::string(const TempDir&)> make;
    const char* reason; // what the message box tells below the designed text
};

void PrintTo(const NotAFile& c, std::ostream* os) {
    *os << c.name;
}

std::string Fifo(const TempDir& dir) {
    ::mkfifo(dir.File("pipe").c_str(), 0600);
    return dir.File("pipe");
}

// Both ends held open, with a byte waiting: a read to the end would wait for the writer forever.
std::vector<int> heldEnds;

std::string FifoWithAWriter(const TempDir& dir) {
    std::string path = Fifo(dir);
    heldEnds.push_back(::open(path.c_str(), O_RDONLY | O_NONBLOCK));
    heldEnds.push_back(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
    (void)::write(heldEnds.back(), "x", 1);
    return path;
}

std::string Socket(const TempDir& dir) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    dir.File("socket").copy(address.sun_path, sizeof address.sun_path - 1);
    (void)::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 1);
    return dir.File("socket");
}

constexpr const char* kFifo = "Is a FIFO (a named pipe), not a file";
constexpr const char* kDevice = "Is a device, not a file";

class NotARegularFile : public testing::TestWithParam<NotAFile> {};

TEST_P(NotARegularFile, IsRefusedAtOnceAndLeavesTheStream) {
    TempDir dir;
    const std::string path = GetParam().make(dir);
    TMemoryStream stream;
    stream.Write("kept", 4);
    try {
        stream.LoadFromFile(TFilePath::FromNative(path));
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Cannot open file " + path);
        EXPECT_EQ(error.Reason(), GetParam().reason);
    }
    EXPECT_EQ(stream.Size(), 4);
    for (const int end : heldEnds)
        ::close(end);
    heldEnds.clear();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotARegularFile,
    testing::Values(NotAFile{"FifoWithoutAWriter", Fifo, kFifo},
                    NotAFile{"FifoWithAWriter", FifoWithAWriter, kFifo},
                    NotAFile{"Socket", Socket, "Is a socket, not a file"},
                    NotAFile{"EndlessDevice", [](const TempDir&) { return "/dev/zero"; }, kDevice},
                    NotAFile{"EmptyDevice", [](const TempDir&) { return "/dev/null"; }, kDevice},
                    NotAFile{"Terminal", [](const TempDir&) { return "/dev/tty"; }, kDevice},
                    NotAFile{"Folder", [](const TempDir& dir) { return dir.Path(); },
                             "Is a folder"},
                    NotAFile{"Missing", [](const TempDir& dir) { return dir.File("missing"); },
                             "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the system said of a file that another user may not read, as that user opens it: root
// reads every file, so the open is made as a second user in a child process of its own.
TEST(UnreadableFile, TellsThatPermissionIsDenied) {
    TempDir dir;
    dir.Write("private.bin", "secret");
    const std::string path = dir.File("private.bin");
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    const auto reason = [&] {
        try {
            TLoadableFile file(TFilePath::FromNative(path));
        } catch (const EFOpenError& error) {
            return error.Reason();
        }
        return std::string("opened");
    };
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(path.c_str(), 0), 0);
        EXPECT_EQ(reason(), "Permission denied");
        return;
    }
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kOtherUser = 41002;
        ::close(told[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
            ::_exit(1);
        const std::string text = reason();
        ::_exit(::write(told[1], text.data(), text.size()) == static_cast<ssize_t>(text.size())
                    ? 0
                    : 1);
    }
    ::close(told[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(told[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(text, "Permission denied");
}

// A file that changes between the opening and the read -----------------------------------------

class ChangingFile : public testing::Test {
protected:
    void SetUp() override { dir.Write("f.bin", std::string(1000, 'a')); }
    TFilePath Path() const { return TFilePath::FromNative(dir.File("f.bin")); }

    TempDir dir;
};

TEST_F(ChangingFile, GrownIsReadAsItStoodWhenOpened) {
    TLoadableFile file(Path());
    dir.Write("f.bin", std::string(3000, 'b')); // the same file, rewritten longer
    std::vector<uint8_t> buffer(5000);
    EXPECT_EQ(file.Size(), 1000);
    EXPECT_EQ(file.Read(buffer.data(), file.Size()), 1000);
}

TEST_F(ChangingFile, ShrunkIsRefusedWithItsOwnMessage) {
    TLoadableFile file(Path());
    ASSERT_EQ(::truncate(dir.File("f.bin").c_str(), 10), 0);
    std::vector<uint8_t> buffer(1000);
    EXPECT_EQ(file.Read(buffer.data(), file.Size()), 10);
    try {
        file.RefuseIfShrunk();
        FAIL() << "no error";
    } catch (const EFChangedError& error) {
        EXPECT_EQ(error.Message(),
                  "Cannot open file " + dir.File("f.bin") + ": it changed while it was read");
    }
}

// Loads while another thread keeps growing and cutting the file: each load gives a whole image
// of at most the largest size, or the message; nothing worse.
TEST_F(ChangingFile, LoadsWhileItChangesGiveAnImageOrTheMessage) {
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        const std::string block(1 << 16, 'w');
        while (!stop) {
            const int fd = ::open(dir.File("f.bin").c_str(), O_WRONLY | O_TRUNC);
            for (int i = 0; i < 16 && !stop; ++i)
                (void)::write(fd, block.data(), block.size());
            ::close(fd);
        }
    });
    int loaded = 0;
    int refused = 0;
    for (int i = 0; i < 200; ++i) {
        TMemoryStream stream;
        try {
            stream.LoadFromFile(Path());
            EXPECT_LE(stream.Size(), 16 << 16);
            ++loaded;
        } catch (const EFChangedError&) {
            ++refused;
        }
    }
    stop = true;
    writer.join();
    EXPECT_EQ(loaded + refused, 200);
}

// Another program's write while the file is read, even one that puts the modification time back.
TEST_F(ChangingFile, RewrittenWhileReadIsRefusedThoughItsTimeIsKept) {
    struct stat before {};
    ASSERT_EQ(::stat(dir.File("f.bin").c_str(), &before), 0);
    TLoadableFile file(Path());
    std::vector<uint8_t> buffer(1000);
    ASSERT_EQ(file.Read(buffer.data(), 500), 500);
    const int fd = ::open(dir.File("f.bin").c_str(), O_WRONLY);
    ASSERT_EQ(::pwrite(fd, "bb", 2, 0), 2);
    ASSERT_EQ(::pwrite(fd, "bb", 2, 998), 2);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
    ASSERT_EQ(file.Read(buffer.data() + 500, 500), 500);
    EXPECT_THROW(file.RefuseIfChanged(), EFChangedError);
}

// A file renamed over the one being read leaves the opened one whole: nothing to refuse.
TEST_F(ChangingFile, ReplacedByRenameOrLeftAloneIsNoChange) {
    TLoadableFile file(Path());
    std::vector<uint8_t> buffer(1000);
    ASSERT_EQ(file.Read(buffer.data(), 1000), 1000);
    EXPECT_NO_THROW(file.RefuseIfChanged());
    dir.Write("g.bin", std::string(1000, 'c'));
    std::filesystem::rename(dir.File("g.bin"), dir.File("f.bin"));
    EXPECT_NO_THROW(file.RefuseIfChanged());
}

} // namespace
