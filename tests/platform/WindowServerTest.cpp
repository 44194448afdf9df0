// The window socket: served only while the process holds an atom (the guard's mark, by which
// another instance looks it up); sockets of ended processes swept when the folder is scanned;
// a request over the bound dropped unanswered, however it arrives.

#include "platform/win/WindowServer.h"
#include "platform/Application.h"
#include "platform/qt/WindowRequest.h"
#include "platform/win/ApplicationWindow.h"
#include "platform/win/GlobalAtoms.h"
#include "platform/win/RuntimeFolder.h"
#include "platform/win/Windows.h"
#include "tests/support/PrivateRuntimeFolder.h"

#include <QDataStream>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tests the window server of the running test process through its real socket file. A process's
// socket is found by its pid inside the runtime folder, so the tests tell whether the server is up
// by looking for that path. The request tests take an atom first, since nothing listens without
// one, and then Send plays the client from the same process, its waits letting events run while
// bytes travel. The fixture gives back an atom still held at the end of a test.
std::string SocketFolder() {
    return UserRuntimeFolder("orlimo-windows");
}

std::string SocketOf(pid_t pid) {
    return SocketFolder() + "/" + std::to_string(pid);
}

bool Exists(const std::string& path) {
    return QFileInfo::exists(QString::fromStdString(path));
}

// A socket file that no process listens on any more, as a killed instance leaves it.
void LeaveSocketFile(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path longer than sun_path is cut here, and the socket would then be bound under another
    // name.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    // Closing a bound Unix socket leaves its file in place.
    close(fd);
}

pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    // Until it is reaped, an ended child still occupies its pid as a zombie.
    waitpid(child, nullptr, 0);
    return child;
}

class WindowServerTest : public testing::Test {
protected:
    void SetUp() override { Application->SetTitle("Window server"); }
    void TearDown() override {
        if (atom_)
            GlobalDeleteAtom(atom_);
        Application->SetTitle("Orlimo");
    }
    void HoldAtom() {
        atom_ = GlobalAddAtomA("OnlyOneWindow server");
        ASSERT_NE(atom_, 0);
    }

    // Being a member, it is built before SetUp and outlives TearDown, which may release the last
    // atom.
    PrivateRuntimeFolder runtime;
    ATOM atom_ = 0;
};

TEST_F(WindowServerTest, OnlyAProcessHoldingAnAtomServesItsWindows) {
    PublishApplicationWindow();
    EXPECT_FALSE(ServingWindows());
    EXPECT_FALSE(Exists(SocketOf(getpid()))) << "no socket without an atom";

    HoldAtom();
    EXPECT_TRUE(ServingWindows());
    EXPECT_TRUE(Exists(SocketOf(getpid())));

    GlobalDeleteAtom(atom_);
    // Cleared so that TearDown does not delete the atom a second time.
    atom_ = 0;
    EXPECT_FALSE(ServingWindows());
    EXPECT_FALSE(Exists(SocketOf(getpid()))) << "the socket goes with the last atom";
}

TEST_F(WindowServerTest, AScanRemovesTheSocketsOfEndedProcessesOnly) {
    const std::string stale = SocketOf(EndedProcess());
    // Nobody listens on either file, so only the life of the process in the name tells them apart.
    const std::string live = SocketFolder() + "/1"; // init runs as long as the machine does
    LeaveSocketFile(stale);
    LeaveSocketFile(live);
    EXPECT_EQ(FindWindowA(nullptr, "No such window"), 0);
    EXPECT_FALSE(Exists(stale));
    EXPECT_TRUE(Exists(live));
}

// What a client of the running server gets for the bytes it sends: the answer, or nothing once
// the server has closed the connection.
struct Outcome {
    bool answered = false;
    bool closed = false;
    qint64 answer = 0;
};

Outcome Send(const std::vector<QByteArray>& pieces) {
    QLocalSocket client;
    client.connectToServer(QString::fromStdString(SocketOf(getpid())));
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QLocalSocket::ConnectedState; }));
    for (const QByteArray& piece : pieces) {
        // Flushing and waiting after each piece lets it arrive by itself instead of joined to the
        // next.
        client.write(piece);
        client.flush();
        QTest::qWait(5);
    }
    Outcome outcome;
    (void)QTest::qWaitFor([&] {
        // The answer is one qint64, hence 8 bytes. If the wait times out, both flags stay false
        // and either kind of test fails.
        return client.bytesAvailable() >= 8 || client.state() == QLocalSocket::UnconnectedState;
    });
    outcome.answered = client.bytesAvailable() >= 8;
    outcome.closed = client.state() == QLocalSocket::UnconnectedState;
    if (outcome.answered)
        QDataStream(&client) >> outcome.answer;
    return outcome;
}

QByteArray FindRequest(const QByteArray& caption) {
    TWindowRequest request;
    request.caption = caption;
    return EncodeWindowRequest(request);
}

// The header of a Find request whose caption claims length bytes.
QByteArray HeaderClaiming(quint32 length) {
    QByteArray header;
    // QDataStream writes big-endian: one kind byte, then four of length, so 65536 gives 00 00 01
    // 00 00.
    QDataStream(&header, QIODevice::WriteOnly) << quint8(0) << length;
    return header;
}

TEST_F(WindowServerTest, ARequestWithinTheBoundIsAnsweredAsItArrives) {
    HoldAtom();
    // Going through uint32_t keeps the expected value from being negative, so it cannot equal the
    // -1 expected when no window matches.
    const auto expected = static_cast<qint64>(static_cast<uint32_t>(Application->Handle()));
    const QByteArray whole = FindRequest("Window server");
    const QByteArray longCaption = FindRequest(QByteArray(4000, 'x'));
    const struct {
        const char* name;
        std::vector<QByteArray> pieces;
        qint64 answer;
    } cases[] = {
        {"whole", {whole}, expected},
        {"byte by byte",
         [&] {
             std::vector<QByteArray> bytes;
             for (char byte : whole)
                 bytes.emplace_back(1, byte);
             return bytes;
         }(),
         expected},
        {"header, then the rest", {whole.left(5), whole.mid(5)}, expected},
        {"caption of 4000 bytes", {longCaption}, -1},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Send(c.pieces);
        EXPECT_TRUE(outcome.answered) << c.name;
        EXPECT_EQ(outcome.answer, c.answer) << c.name;
    }
}

TEST_F(WindowServerTest, ARequestOverTheBoundIsClosedUnanswered) {
    HoldAtom();
    // The first case never sends the bytes it claims, so its length alone must be enough to refuse
    // it. In the third, 30000 + 35536 makes the full 65536, and nine zeros end the request. The
    // last needs its explicit size of 14, as the literal contains zeros.
    const struct {
        const char* name;
        std::vector<QByteArray> pieces;
    } cases[] = {
        {"caption claiming 4 GiB", {HeaderClaiming(0xFFFFFFFEu) + QByteArray(1000, 'y')}},
        {"caption of 5000 bytes, sent whole", {FindRequest(QByteArray(5000, 'y'))}},
        {"caption of 64 KiB, in pieces",
         {HeaderClaiming(65536), QByteArray(30000, 'y'), QByteArray(35536, 'y'),
          QByteArray(9, '\0')}},
        {"a request of no known kind", {QByteArray("\x07\0\0\0\0\0\0\0\0\0\0\0\0\0", 14)}},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Send(c.pieces);
        EXPECT_TRUE(outcome.closed) << c.name;
        EXPECT_FALSE(outcome.answered) << c.name;
    }
    // A new connection shows that the refusals closed only their own.
    EXPECT_TRUE(Send({FindRequest("Window server")}).answered) << "the server still answers";
}

} // namespace
