/*
 * Plays the desktop's side of the file chooser exchange over D-Bus, so that a caller meets real
 * messages in their real order. Both slots hand over to Take, which records the call, replies with
 * a request path and later emits the Response signal on that path. Register has to succeed before
 * a caller can find the service, and the answer comes from a timer, so an event loop must run.
 */
#include "tests/support/FakePortal.h"

#include "tests/support/PrivateSessionBus.h"

#include <QTimer>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kConnection = QStringLiteral("fakePortal");

} // namespace

// Asking for the bus address starts the daemon on first use. Qt keeps connections by name and
// kConnection is fixed, so one portal is meant to live at a time.
FakePortal::FakePortal(Answer answer, QByteArray uri, int answerMs)
    : answer_(answer), uri_(std::move(uri)), answerMs_(answerMs),
      bus_(QDBusConnection::connectToBus(QString::fromStdString(PrivateSessionBus()),
                                         kConnection)) {}

FakePortal::~FakePortal() {
    bus_.unregisterService(kService);
    bus_.unregisterObject(kObject);
    QDBusConnection::disconnectFromBus(kConnection);
}

bool FakePortal::Register() {
    // The object goes up before the name is taken, so whoever sees the name on the bus finds the
    // object already there.
    return bus_.isConnected() &&
           bus_.registerObject(kObject, this,
                               QDBusConnection::ExportAllSlots |
                                   QDBusConnection::ExportAllProperties) &&
           bus_.registerService(kService);
}

QDBusObjectPath FakePortal::OpenFile(const QString&, const QString& title,
                                     const QVariantMap& options, const QDBusMessage& message) {
    return Take("OpenFile", title, options, message);
}

QDBusObjectPath FakePortal::SaveFile(const QString&, const QString& title,
                                     const QVariantMap& options, const QDBusMessage& message) {
    return Take("SaveFile", title, options, message);
}

QDBusObjectPath FakePortal::Take(const char* name, const QString& shownTitle,
                                 const QVariantMap& given, const QDBusMessage& message) {
    ++calls;
    method = name;
    title = shownTitle;
    options = given;
    // Keeps Qt from sending the slot's return value as the reply. The reply is sent by hand below,
    // and with Never the caller gets none.
    message.setDelayedReply(true);
    if (answer_ == Answer::Never)
        return {};
    // A sender of ":1.42" becomes "1_42", as a path element allows neither colon nor dot. The
    // caller can build the same path from its own name and its token.
    QString sender = message.service().mid(1);
    sender.replace(u'.', u'_');
    const QString request =
        kObject + "/request/" + sender + "/" + given.value("handle_token").toString();
    bus_.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    // As a desktop does, once the user has chosen.
    QTimer::singleShot(answerMs_, this, [this, request] {
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        QVariantMap results;
        if (answer_ == Answer::File)
            results.insert("uris", QStringList{QString::fromLatin1(uri_)});
        // Code 0 means a choice was made and 1 that the user cancelled; the results are then
        // empty.
        response << uint(answer_ == Answer::File ? 0 : 1) << results;
        bus_.send(response);
    });
    return {};
}
