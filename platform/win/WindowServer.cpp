#include "platform/win/WindowServer.h"

#include "platform/Application.h"
#include "platform/win/RuntimeFolder.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstring>
#include <unistd.h>

namespace {

// A request names an operation, a caption (for Find) or a window number, and an argument; the
// answer is one number, negative when there is no such window.
enum class TRequest : quint8 { Find, Op };
constexpr qint64 kNoWindow = -1;
constexpr int kWaitMs = 2000;

QString Folder() {
    return QString::fromStdString(UserRuntimeFolder("orlimo-windows"));
}

qint64 Answer(TRequest request, const QByteArray& caption, quint8 op, quint32 number,
              qint32 argument) {
    if (request == TRequest::Find) {
        const HWND found = FindLocalWindow(caption.isNull() ? nullptr : caption.constData());
        return found ? static_cast<qint64>(static_cast<uint32_t>(found)) : kNoWindow;
    }
    const HWND handle = (static_cast<HWND>(getpid()) << 32) | number;
    const auto result = RunLocalWindowOp(handle, static_cast<TWindowOp>(op), argument);
    return result ? *result : kNoWindow;
}

void AnswerWhenComplete(QLocalSocket* socket) {
    QDataStream in(socket);
    in.startTransaction();
    quint8 request = 0, op = 0;
    QByteArray caption;
    quint32 number = 0;
    qint32 argument = 0;
    in >> request >> caption >> op >> number >> argument;
    if (!in.commitTransaction())
        return;
    qint64 answer = kNoWindow;
    Application->Dispatch(
        [&] { answer = Answer(static_cast<TRequest>(request), caption, op, number, argument); });
    QDataStream out(socket);
    out << answer;
    socket->disconnectFromServer();
}

void Accept(QLocalServer* server) {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::readyRead, socket,
                         [socket] { AnswerWhenComplete(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            AnswerWhenComplete(socket);
    }
}

std::optional<qint64> Ask(const QString& serverPath, TRequest request, const QByteArray& caption,
                          TWindowOp op, quint32 number, qint32 argument) {
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    if (!socket.waitForConnected(kWaitMs))
        return std::nullopt;
    QDataStream stream(&socket);
    stream << static_cast<quint8>(request) << caption << static_cast<quint8>(op) << number
           << argument;
    socket.flush();
    while (socket.bytesAvailable() < static_cast<qint64>(sizeof(qint64)))
        if (!socket.waitForReadyRead(kWaitMs))
            return std::nullopt;
    qint64 answer = kNoWindow;
    stream >> answer;
    return answer;
}

} // namespace

void ServeWindows() {
    static QLocalServer* server = nullptr;
    const QString folder = Folder();
    if (server || folder.isEmpty() || !qApp)
        return;
    const QString path = folder + "/" + QString::number(getpid());
    QLocalServer::removeServer(path);
    server = new QLocalServer(qApp);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path))
        return;
    QObject::connect(server, &QLocalServer::newConnection, server, [] { Accept(server); });
}

HWND FindRemoteWindow(const char* caption) {
    const QString folder = Folder();
    if (folder.isEmpty())
        return 0;
    const QByteArray wanted =
        caption ? QByteArray(caption, qsizetype(std::strlen(caption))) : QByteArray();
    const QString self = QString::number(getpid());
    for (const QString& process : QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const uint pid = process.toUInt(&numeric);
        if (!numeric || process == self)
            continue;
        const auto answer =
            Ask(folder + "/" + process, TRequest::Find, wanted, TWindowOp::Exists, 0, 0);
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
    const auto answer =
        Ask(path, TRequest::Op, QByteArray(), op, static_cast<uint32_t>(handle), argument);
    if (!answer || *answer == kNoWindow)
        return std::nullopt;
    return *answer;
}
