// A failed Open shows the platform's message and leaves the editor as it was.
#include "tests/support/EditorFixture.h"

#include "storage/OpenLimit.h"

#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <fcntl.h>
#include <fstream>
#include <limits>
#include <ostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// One cause of a failed Open. The target is a function because its path lies in a folder that
// exists only while the test runs; an empty path means the cause could not be set up, and the test
// is skipped.
struct Failure {
    const char* name;
    std::string (*target)(const TempDir& dir);
    std::string (*message)(const std::string& path);
    const char* reason; // the system's, below the designed message
};

void PrintTo(const Failure& c, std::ostream* os) {
    *os << c.name;
}

std::string Missing(const TempDir& dir) {
    return dir.File("missing.bin");
}
std::string Folder(const TempDir& dir) {
    return dir.Path();
}
// On Linux this opens without an error, but reading from its start fails because no memory is
// mapped at address 0. The failure therefore comes from the read and not from the open.
std::string Unreadable(const TempDir&) {
    return "/proc/self/mem";
}
// A FIFO with no writer: opening it for reading would wait for one forever.
std::string Fifo(const TempDir& dir) {
    // mkfifo only makes the name in the folder and does not open it, so making the target cannot
    // block.
    const std::string path = dir.File("pipe");
    return ::mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
}
std::string Socket(const TempDir& dir) {
    const std::string path = dir.File("socket");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy adds no terminator. The address was zeroed and its last byte is left alone, so the path
    // always ends in a zero.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    // Binding is what creates the socket's name in the folder. The name stays after the descriptor
    // is closed, so Open still finds a socket there.
    return bound ? path : std::string();
}
// Endless: read to its end, it would fill the memory.
std::string EndlessDevice(const TempDir&) {
    return "/dev/zero";
}
std::string TooLarge(const TempDir& dir) {
    // With overcommit always granted an allocation of any size succeeds: there is no failure.
    std::ifstream overcommit("/proc/sys/vm/overcommit_memory");
    if (overcommit.get() == '1')
        return {};
    // Held in memory whatever its size, as a file below the limit is when the memory went since
    // the limit was measured.
    SetInMemoryOpenLimit(std::numeric_limits<int64_t>::max());
    const std::string path = dir.File("huge.bin");
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    // Sets a length of 8 TiB without writing any data, so it takes next to no disk space. A file
    // system that allows no such length makes this fail, and the test is skipped.
    const bool made = fd >= 0 && ::ftruncate(fd, int64_t{1} << 43) == 0;
    if (fd >= 0)
        ::close(fd);
    return made ? path : std::string();
}

std::string CannotOpen(const std::string& path) {
    return "Cannot open file " + path;
}
// Takes the path only to fit the table's function type; this message names no file.
std::string ReadError(const std::string&) {
    return "Stream read error";
}
std::string OutOfMemory(const std::string&) {
    return "Out of memory while expanding memory stream";
}

} // namespace

class OpenFailure : public EditorFixture, public testing::WithParamInterface<Failure> {};

TEST_P(OpenFailure, ShowsItsMessageAndKeepsEverything) {
    OpenBytes(Counting(40));
    // A position other than 0, so that an Open which reset the view before it failed would be
    // noticed below.
    form->tr1->SetPosition(3);
    const std::string path = GetParam().target(dir);
    if (path.empty())
        GTEST_SKIP() << "no file can be too large for memory here";

    Open(path);

    // Has to stop the test if it fails, since the lines below read the first message and its
    // reason.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], GetParam().message(path));
    EXPECT_EQ(host.reasons[0], GetParam().reason);
    // The name, the bytes, the position and the panels all have to be those of the file opened
    // first: nothing of the new one may be taken over before its Open has succeeded.
    EXPECT_EQ(form->Session().Name().Native(), dir.File("data.bin"));
    EXPECT_EQ(ImageBytes(), Counting(40));
    EXPECT_EQ(form->State().FileImage().Position(), 3);
    EXPECT_EQ(form->tr1->Position(), 3);
    EXPECT_EQ(form->tr1->Max(), 39);
    EXPECT_EQ(Panel(0), "File : " + dir.File("data.bin"));
    EXPECT_EQ(Panel(1), "Length : 40");
    EXPECT_EQ(Panel(2), "3");
    EXPECT_EQ(Cell(1, 1), "03");
    EXPECT_TRUE(form->Sve1->Enabled());
}

// The first five are turned away when opened and give a reason. The last two fail while the
// contents are read or given memory, and their reason is empty.
INSTANTIATE_TEST_SUITE_P(
    Causes, OpenFailure,
    testing::Values(Failure{"Missing", Missing, CannotOpen, "No such file or directory"},
                    Failure{"Folder", Folder, CannotOpen, "Is a folder"},
                    Failure{"Fifo", Fifo, CannotOpen, "Is a FIFO (a named pipe), not a file"},
                    Failure{"Socket", Socket, CannotOpen, "Is a socket, not a file"},
                    Failure{"EndlessDevice", EndlessDevice, CannotOpen, "Is a device, not a file"},
                    Failure{"Unreadable", Unreadable, ReadError, ""},
                    Failure{"TooLarge", TooLarge, OutOfMemory, ""}),
    [](const auto& info) { return std::string(info.param.name); });

using FirstOpenFailure = EditorFixture;

// With no earlier file to fall back on, a failed Open has to leave the form as it started, with
// nothing to save.
TEST_F(FirstOpenFailure, LeavesSavingDisabledAndNoFileNamed) {
    Open(dir.File("missing.bin"));
    EXPECT_TRUE(form->Session().Name().Empty());
    EXPECT_FALSE(form->Sve1->Enabled());
    EXPECT_EQ(Panel(0), "File :");
}
