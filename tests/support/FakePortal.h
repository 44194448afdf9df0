// A stand-in for the desktop portal's file chooser on the private session bus
// (PrivateSessionBus.h), answering each OpenFile and SaveFile with a file, with Cancel, or never,
// as its maker says, and keeping what it was asked.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

enum class Answer { File, Cancel, Never };

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
    Q_PROPERTY(uint version READ version)
public:
    // uri: the file's URL, given as the answer; answerMs: how long the user takes to choose.
    FakePortal(Answer answer, QByteArray uri, int answerMs = 200);
    ~FakePortal() override;
    // Takes the portal's name on the bus; false when it cannot.
    bool Register();
    uint version() const { return 3; }

    int calls = 0;
    QString method, title;
    QVariantMap options;

public slots:
    QDBusObjectPath OpenFile(const QString& parent, const QString& title,
                             const QVariantMap& options, const QDBusMessage& message);
    QDBusObjectPath SaveFile(const QString& parent, const QString& title,
                             const QVariantMap& options, const QDBusMessage& message);

private:
    QDBusObjectPath Take(const char* name, const QString& shownTitle, const QVariantMap& given,
                         const QDBusMessage& message);

    Answer answer_;
    QByteArray uri_;
    int answerMs_;
    QDBusConnection bus_;
};
