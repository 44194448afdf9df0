/*
 * Lets one process look up and operate another's windows through a local socket. On the answering
 * side, ServeWindows listens under this process's id, Accept hooks up each connection, and
 * AnswerWhenComplete gathers a request, has Answer run it on the local windows and sends back one
 * qint64. On the asking side, FindRemoteWindow tries the sockets in the folder one by one, while
 * RunRemoteWindowOp goes straight to the process its handle names; both block in Ask. Handles hold
 * the process id in the upper 32 bits and the window's number in the lower, and only the number
 * travels.
 */
#include "platform/win/WindowServer.h"

#include "platform/Application.h"
#include "platform/qt/WindowRequest.h"
#include "platform/win/RuntimeFolder.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// The answer is one number, negative when there is no such window.
constexpr qint64 kNoWindow = -1;
// Bounds a single wait, not the whole exchange: Ask may spend it once on connecting and again on
// each arrival of data.
constexpr int kWaitMs = 2000;
constexpr qint64 kHeaderPeek = 5;

QLocalServer* server = nullptr;

QString Folder() {
    return QString::fromStdString(UserRuntimeFolder("orlimo-windows"));
}

qint64 Answer(const TWindowRequest& request) {
    if (request.kind == TWindowRequestKind::Find) {
        const QByteArray& caption = request.caption;
        // A null caption, unlike an empty one, is passed on as nullptr and so matches any window.
        const HWND found = FindLocalWindow(caption.isNull() ? nullptr : caption.constData());
        return found ? static_cast<qint64>(static_cast<uint32_t>(found)) : kNoWindow;
    }
    // The request brings only the number, so the process half is put back here: process 4242 and
    // number 7 give 0x109200000007.
    const HWND handle = (static_cast<HWND>(getpid()) << 32) | request.number;
    const auto result = RunLocalWindowOp(handle, request.op, request.argument);
    return result ? *result : kNoWindow;
}

// Each arrival looks at the request's header only, until the whole request is there; one that
// claims more than the bound is dropped unanswered, so no caller can make us hold its bytes.
void AnswerWhenComplete(QLocalSocket* socket) {
    // After an answer the socket is closing, so bytes that come later start no second one.
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    // Peeking leaves the bytes in place, so an incomplete request can be framed afresh at the next
    // arrival.
    const TRequestFraming framing = FrameWindowRequest(socket->peek(kHeaderPeek));
    if (framing.state == TRequestFraming::State::Refused) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (framing.state == TRequestFraming::State::Incomplete ||
        socket->bytesAvailable() < framing.length)
        return;
    const TWindowRequest request =
        DecodeWindowRequest(socket->read(framing.length), framing.length);
    qint64 answer = kNoWindow;
    Application->Dispatch([&] { answer = Answer(request); });
    QDataStream out(socket);
    out << answer;
    // Closes only once the answer is written out; the disconnected signal then deletes the socket.
    socket->disconnectFromServer();
}

void Accept() {
    // One newConnection signal may stand for several waiting connections, so all are taken.
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        socket->setReadBufferSize(kMaxWindowRequestBytes);
        QObject::connect(socket, &QLocalSocket::readyRead, socket,
                         [socket] { AnswerWhenComplete(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came before readyRead was connected may raise no further signal, so they are
        // looked at now.
        if (socket->bytesAvailable() > 0)
            AnswerWhenComplete(socket);
    }
}

std::optional<qint64> Ask(const QString& serverPath, const TWindowRequest& request) {
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    if (!socket.waitForConnected(kWaitMs))
        return std::nullopt;
    socket.write(EncodeWindowRequest(request));
    socket.flush();
    // QDataStream does not wait for data, so all eight bytes must be here before it reads.
    while (socket.bytesAvailable() < static_cast<qint64>(sizeof(qint64)))
        if (!socket.waitForReadyRead(kWaitMs))
            return std::nullopt;
    QDataStream stream(&socket);
    qint64 answer = kNoWindow;
    stream >> answer;
    return answer;
}

bool ProcessEnded(uint pid) {
    // Signal 0 only tests for the process. A refusal for lack of permission still means that it
    // exists, hence the check for ESRCH.
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

void ServeWindows() {
    const QString folder = Folder();
    if (server || folder.isEmpty() || !qApp)
        return;
    const QString path = folder + "/" + QString::number(getpid());
    // A socket file left by an earlier process with the same id would make listen fail.
    QLocalServer::removeServer(path);
    server = new QLocalServer(qApp);
    // Must precede listen, which creates the socket with these access rights.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        StopServingWindows();
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [] { Accept(); });
}

void StopServingWindows() {
    if (!server)
        return;
    server->close();
    delete server;
    server = nullptr;
}

bool ServingWindows() {
    return server != nullptr;
}

HWND FindRemoteWindow(const char* caption) {
    const QString folder = Folder();
    if (folder.isEmpty())
        return 0;
    TWindowRequest request;
    request.caption = caption ? QByteArray(caption, qsizetype(std::strlen(caption))) : QByteArray();
    const QString self = QString::number(getpid());
    for (const QString& process : QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const uint pid = process.toUInt(&numeric);
        // Asking our own socket would wait for an answer from the event loop this call is holding
        // up.
        if (!numeric || process == self)
            continue;
        if (ProcessEnded(pid)) {
            // A killed instance could not take its socket away.
            QFile::remove(folder + "/" + process);
            continue;
        }
        const auto answer = Ask(folder + "/" + process, request);
        // Both no answer and kNoWindow lead on to the next process.
        if (answer && *answer > 0)
            return (static_cast<HWND>(pid) << 32) | static_cast<uint32_t>(*answer);
    }
    return 0;
}

std::optional<int64_t> RunRemoteWindowOp(HWND handle, TWindowOp op, int32_t argument) {
    const QString folder = Folder();
    if (folder.isEmpty() || handle == 0)
        return std::nullopt;
    const QString path = folder + "/" + QString::number(ProcessOfHandle(handle));
    const TWindowRequest request{TWindowRequestKind::Op, QByteArray(), op,
                                 static_cast<uint32_t>(handle), argument};
    const auto answer = Ask(path, request);
    if (!answer || *answer == kNoWindow)
        return std::nullopt;
    return *answer;
}
