// The window socket on random request bytes, in-process: nothing crashes; the server never holds
// more of a connection's bytes than one request may carry; a request that the bytes make whole
// is answered; and a well-formed request sent afterwards still gets its answer.

#include "fuzz/FuzzApplication.h"
#include "fuzz/FuzzCheck.h"
#include "platform/qt/WindowRequest.h"
#include "platform/win/GlobalAtoms.h"
#include "platform/win/RuntimeFolder.h"
#include "platform/win/WindowServer.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

constexpr int kAnswerBytes = 8;

QString OwnSocket() {
    return QString::fromStdString(UserRuntimeFolder("orlimo-windows")) + "/" +
           QString::number(getpid());
}

void CheckServerBuffers() {
    for (QLocalServer* server : qApp->findChildren<QLocalServer*>())
        for (QLocalSocket* connection : server->findChildren<QLocalSocket*>())
            Require(connection->bytesAvailable() <= kMaxWindowRequestBytes,
                    "the server holds no more of a connection than one request may carry");
}

// Runs the event loop until done holds or the time is up.
template <class Done> bool SpinUntil(Done done, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        CheckServerBuffers();
    }
    return done();
}

// What the bytes make of a request when read plainly with QDataStream: whole and within the
// bound, or not.
bool WholeRequest(const QByteArray& bytes) {
    QDataStream in(bytes);
    quint8 kind = 0, op = 0;
    QByteArray caption;
    quint32 number = 0;
    qint32 argument = 0;
    in >> kind >> caption >> op >> number >> argument;
    const qint64 length = in.device()->pos();
    return in.status() == QDataStream::Ok && kind <= 1 && length <= kMaxWindowRequestBytes;
}

void SendRandomBytes(const QByteArray& bytes) {
    QLocalSocket client;
    client.connectToServer(OwnSocket());
    Require(SpinUntil([&] { return client.state() == QLocalSocket::ConnectedState; }, 2000),
            "the window socket accepts a connection");
    client.write(bytes);
    client.flush();
    const bool whole = WholeRequest(bytes);
    const bool ended = SpinUntil(
        [&] {
            return client.bytesAvailable() >= kAnswerBytes ||
                   client.state() == QLocalSocket::UnconnectedState;
        },
        whole ? 2000 : 3);
    if (whole)
        Require(ended && client.bytesAvailable() >= kAnswerBytes, "a whole request is answered");
    client.abort();
    SpinUntil([] { return false; }, 1);
}

void CheckWellFormedRequest() {
    QLocalSocket client;
    client.connectToServer(OwnSocket());
    TWindowRequest request;
    request.caption = QByteArray::fromStdString(Application->Title());
    client.write(EncodeWindowRequest(request));
    Require(SpinUntil([&] { return client.bytesAvailable() >= kAnswerBytes; }, 2000),
            "a well-formed request is still answered");
    QDataStream in(&client);
    qint64 answer = 0;
    in >> answer;
    const HWND expected = FindLocalWindow(Application->Title().c_str());
    Require(answer == static_cast<qint64>(static_cast<uint32_t>(expected)),
            "the answer names this process's window");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartFuzzApplication();
    static const bool serving = [] {
        (void)Application->Handle();
        (void)GlobalAddAtomA("OrlimoFuzzWindowSocket");
        return ServingWindows();
    }();
    Require(serving, "a process holding an atom serves its windows");
    SendRandomBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    CheckWellFormedRequest();
    return 0;
}
