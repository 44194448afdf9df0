// Opening what is not a regular file, and files that change while they are read: never a hang,
// never an endless read, never a crash.
#include "platform/LoadableFile.h"
#include "platform/Exceptions.h"
#include "platform/MemoryStream.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct NotAFile {
    const char* name;
    std::function<std::string(const TempDir&)> make;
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
    }
    EXPECT_EQ(stream.Size(), 4);
    for (const int end : heldEnds)
        ::close(end);
    heldEnds.clear();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotARegularFile,
    testing::Values(NotAFile{"FifoWithoutAWriter", Fifo},
                    NotAFile{"FifoWithAWriter", FifoWithAWriter}, NotAFile{"Socket", Socket},
                    NotAFile{"EndlessDevice", [](const TempDir&) { return "/dev/zero"; }},
                    NotAFile{"EmptyDevice", [](const TempDir&) { return "/dev/null"; }},
                    NotAFile{"Terminal", [](const TempDir&) { return "/dev/tty"; }}),
    [](const auto& info) { return std::string(info.param.name); });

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
