// The program itself, as the user starts it, edited at its keyboard and ended by a session's end:
// the next start offers the edit, and recovers and saves it. Qt's VNC platform gives the window a
// keyboard that another process may type on (as a remote viewer does), with the program as it
// ships; the offscreen one would take no keys.
#include "recovery/JournalFolder.h"
#include "recovery/JournalReader.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempDir.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kTimeoutMs = 20000;

// A port no one listens on now.
int FreePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);
    return ntohs(address.sin_port);
}

// A viewer that types: the handshake of the remote framebuffer protocol as Qt's server speaks
// it (version 3.3, no authentication), then key events. The handshake takes the program's event
// loop a few turns, so that the steps it runs first at start have run once it is done.
class Keyboard {
public:
    explicit Keyboard(int port) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kTimeoutMs) {
            fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                break;
            close(fd_);
            fd_ = -1;
            usleep(50'000);
        }
        std::string version = Receive(12);
        if (version.rfind("RFB ", 0) != 0)
            return;
        Send(version);
        if (Receive(4) != std::string("\0\0\0\1", 4)) // no authentication
            return;
        Send(std::string(1, '\1')); // shared
        const std::string init = Receive(24);
        if (init.size() < 24)
            return;
        const auto nameSize = static_cast<size_t>(
            static_cast<uint8_t>(init[20]) << 24 | static_cast<uint8_t>(init[21]) << 16 |
            static_cast<uint8_t>(init[22]) << 8 | static_cast<uint8_t>(init[23]));
        ready_ = Receive(nameSize).size() == nameSize;
    }
    ~Keyboard() {
        if (fd_ >= 0)
            close(fd_);
    }
    bool Ready() const { return ready_; }

    static constexpr uint32_t kReturn = 0xff0d;
    static constexpr uint32_t kControl = 0xffe3;
    void Key(uint32_t symbol, bool down) {
        std::string event{4, static_cast<char>(down), 0, 0};
        for (int shift = 24; shift >= 0; shift -= 8)
            event.push_back(static_cast<char>(symbol >> shift));
        Send(event);
    }
    void Press(uint32_t symbol) {
        Key(symbol, true);
        Key(symbol, false);
    }
    void Type(const std::string& text) {
        for (const char c : text)
            Press(static_cast<uint8_t>(c));
    }

private:
    void Send(const std::string& bytes) {
        if (fd_ >= 0)
            (void)!write(fd_, bytes.data(), bytes.size());
    }
    std::string Receive(size_t count) {
        std::string bytes;
        while (fd_ >= 0 && bytes.size() < count) {
            pollfd wait{fd_, POLLIN, 0};
            char buffer[256];
            if (poll(&wait, 1, kTimeoutMs) <= 0)
                break;
            const ssize_t got = read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
            if (got <= 0)
                break;
            bytes.append(buffer, static_cast<size_t>(got));
        }
        return bytes;
    }
    int fd_ = -1;
    bool ready_ = false;
};

class Program {
public:
    Program(const std::string& state, int port, const std::string& file) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("XDG_STATE_HOME", QString::fromStdString(state));
        environment.insert("QT_QPA_PLATFORM", QString("vnc:size=800x600:port=%1").arg(port));
        environment.insert("LSAN_OPTIONS",
                           "suppressions=" ORLIMO_LSAN_SUPPRESSIONS ":print_suppressions=0");
        process_.setProcessEnvironment(environment);
        process_.start(ORLIMO_PROGRAM, {QString::fromStdString(file)});
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kTimeoutMs);
        }
    }
    pid_t Pid() { return static_cast<pid_t>(process_.processId()); }
    // A session's end: the program ends by itself, with status 0.
    bool EndsCleanlyOnTerm() {
        ::kill(Pid(), SIGTERM);
        return process_.waitForFinished(kTimeoutMs) &&
               process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    std::string Errors() { return process_.readAllStandardError().toStdString(); }

private:
    QProcess process_;
};

// Whether the program watches the file at path for changes, as it does the file it shows.
bool Watches(pid_t pid, const std::string& path) {
    struct stat file {};
    if (stat(path.c_str(), &file) != 0)
        return false;
    std::ostringstream inode;
    inode << "ino:" << std::hex << file.st_ino << " ";
    const std::string folder = "/proc/" + std::to_string(pid) + "/fdinfo";
    DIR* entries = opendir(folder.c_str());
    if (!entries)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(entries)) {
        std::ifstream info(folder + "/" + entry->d_name);
        for (std::string line; !found && std::getline(info, line);)
            found = line.rfind("inotify", 0) == 0 && line.find(inode.str()) != std::string::npos;
    }
    closedir(entries);
    return found;
}

template <class Condition> bool WaitFor(Condition condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > kTimeoutMs)
            return false;
        usleep(20'000);
    }
    return true;
}

} // namespace

TEST(ProgramRecovery, AnEditTypedBeforeTheSessionEndsIsOfferedRecoveredAndSaved) {
    TempDir dir;
    const std::string state = dir.File("state");
    const std::string folder = state + "/orlimo";
    dir.Write("data.bin", "0123456789abcdef");
    const std::string path = dir.File("data.bin");
    const auto journaled = [&] {
        const std::vector<FoundJournal> journals = AllJournals(folder);
        return journals.size() == 1 && !ReadJournalFile(journals[0].path).steps.empty();
    };
    {
        const int port = FreePort();
        Program editing(state, port, path);
        Keyboard keyboard(port);
        ASSERT_TRUE(keyboard.Ready()) << editing.Errors();
        ASSERT_TRUE(WaitFor([&] { return Watches(editing.Pid(), path); })) << editing.Errors();
        keyboard.Type("41");
        keyboard.Press(Keyboard::kReturn);
        ASSERT_TRUE(WaitFor(journaled)) << "the typed byte is journaled";
        EXPECT_TRUE(editing.EndsCleanlyOnTerm()) << editing.Errors();
    }
    ASSERT_TRUE(journaled()) << "the journal stays for the next start";
    const JournalContents left = ReadJournalFile(AllJournals(folder)[0].path);
    EXPECT_EQ(left.header.path, path);
    EXPECT_EQ(left.unreadSteps, 0);
    EXPECT_EQ(dir.Read("data.bin"), "0123456789abcdef") << "nothing saved";

    const int port = FreePort();
    Program recovering(state, port, path);
    Keyboard keyboard(port);
    ASSERT_TRUE(keyboard.Ready()) << recovering.Errors();
    // The question about the changes is up, Yes its default; the file opens once it is answered.
    EXPECT_FALSE(Watches(recovering.Pid(), path));
    keyboard.Press(Keyboard::kReturn);
    ASSERT_TRUE(WaitFor([&] { return Watches(recovering.Pid(), path); })) << recovering.Errors();
    keyboard.Key(Keyboard::kControl, true);
    keyboard.Press('s');
    keyboard.Key(Keyboard::kControl, false);
    EXPECT_TRUE(WaitFor([&] { return dir.Read("data.bin") == "A123456789abcdef"; }))
        << dir.Read("data.bin");
    EXPECT_TRUE(WaitFor([&] { return AllJournals(folder).empty(); })) << "saved, it goes";
    EXPECT_TRUE(recovering.EndsCleanlyOnTerm()) << recovering.Errors();
}
