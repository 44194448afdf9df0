#include "platform/qt/DesktopFileChooser.h"

#include "platform/qt/FileChooser.h"
#include "platform/qt/QtFilePath.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>
#include <QWidget>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kChooser = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// What the session has shown of its portal so far.
enum class Known { Nothing, Answers, Silent };
Known known = Known::Nothing;
int tokens = 0;

// The waiting dialog's results besides Accepted and Rejected.
constexpr int kUnanswered = 2;

// A path's bytes as the portal takes them: a byte array ending in a NUL.
QByteArray PortalBytes(const QByteArray& path) {
    return path + '\0';
}

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QVariantMap Options(FileDialogKind kind, const TFilePath& initial, const QString& token) {
    QVariantMap options{{QStringLiteral("handle_token"), token}, {QStringLiteral("modal"), true}};
    const QByteArray path = QByteArray::fromStdString(initial.Native());
    const QByteArray folder =
        path.isEmpty() ? QFile::encodeName(QDir::currentPath()) : FolderOf(path);
    options.insert(QStringLiteral("current_folder"), PortalBytes(folder));
    if (kind == FileDialogKind::Save && !path.isEmpty()) {
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        const QString shown = QString::fromUtf8(name);
        // A name that is not UTF-8 cannot be offered as text without losing its bytes.
        if (shown.toUtf8() == name)
            options.insert(QStringLiteral("current_name"), shown);
        else
            options.insert(QStringLiteral("current_file"), PortalBytes(path));
    }
    return options;
}

// The portal's name for the window the dialog belongs to, where the windowing system has one
// that another process can use.
QString ParentWindow(QWidget* window) {
    if (!window || QGuiApplication::platformName() != u"xcb")
        return {};
    return QStringLiteral("x11:") + QString::number(window->window()->winId(), 16);
}

// The path a request object of the portal gets, known before the request is made, so that its
// answer cannot come before anyone listens.
QString RequestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return kObject + QStringLiteral("/request/") + sender + u'/' + token;
}

} // namespace

// Takes the portal's answer to one request and ends the wait.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    explicit PortalRequest(QDialog& wait) : wait_(wait) {}
    uint response = 2; // the portal's "ended otherwise" until it says
    QStringList uris;
    bool responded = false;

public slots:
    void Response(uint code, const QVariantMap& results) {
        responded = true;
        response = code;
        uris = results.value(QStringLiteral("uris")).toStringList();
        wait_.done(QDialog::Accepted);
    }

private:
    QDialog& wait_;
};

DesktopAnswer ChooseOnDesktop(FileDialogKind kind, const TFilePath& initial, QWidget* window) {
    if (known == Known::Silent)
        return {};
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        known = Known::Silent;
        return {};
    }
    const QString token = QStringLiteral("orlimo%1").arg(++tokens);
    QString requestPath = RequestPath(bus, token);

    // Not shown on the screen: it makes the wait modal, as the desktop's dialog is, while the
    // event loop runs on.
    QDialog wait(window);
    wait.setAttribute(Qt::WA_DontShowOnScreen);
    PortalRequest request(wait);
    const auto listen = [&](const QString& path, bool on) {
        const char* slot = SLOT(Response(uint, QVariantMap));
        return on ? bus.connect(kService, path, kRequest, QStringLiteral("Response"), &request,
                                slot)
                  : bus.disconnect(kService, path, kRequest, QStringLiteral("Response"), &request,
                                   slot);
    };
    listen(requestPath, true);

    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kObject, kChooser,
        kind == FileDialogKind::Save ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"));
    call << ParentWindow(window)
         << (kind == FileDialogKind::Save ? QObject::tr("Save As") : QObject::tr("Open"))
         << Options(kind, initial, token);
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, kPortalReplyMs));
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &wait, [&] {
        const QDBusPendingReply<QDBusObjectPath> reply = watcher;
        if (reply.isError()) {
            known = Known::Silent;
            if (!request.responded)
                wait.done(kUnanswered);
            return;
        }
        known = Known::Answers;
        // A portal older than the known path gives another.
        if (const QString given = reply.value().path(); given != requestPath) {
            listen(requestPath, false);
            requestPath = given;
            listen(requestPath, true);
        }
    });
    const int result = wait.exec();
    listen(requestPath, false);
    if (result == kUnanswered)
        return {};
    if (!request.responded) {
        // The wait was closed from here: the desktop's dialog goes with it.
        bus.call(QDBusMessage::createMethodCall(kService, requestPath, kRequest,
                                                QStringLiteral("Close")),
                 QDBus::NoBlock);
        return {true, std::nullopt};
    }
    if (request.response != 0 || request.uris.isEmpty())
        return {true, std::nullopt};
    return {true, FilePathFromFileUrl(QUrl::fromEncoded(request.uris.front().toUtf8()))};
}

void ProbeDesktopChooser() {
    if (known != Known::Nothing)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        known = Known::Silent;
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kObject, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << kChooser << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher] {
        if (known == Known::Nothing)
            known = watcher->isError() ? Known::Silent : Known::Answers;
        watcher->deleteLater();
    });
}

void ForgetDesktopChooser() {
    known = Known::Nothing;
}

#include "DesktopFileChooser.moc"
