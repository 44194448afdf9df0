/*
 * Runs a dbus-daemon for this process and publishes its address in the environment. The first call
 * writes the configuration, starts the daemon and reads the address from its output; later calls
 * return the same string. Any step that fails leaves the address empty.
 */
#include "tests/support/PrivateSessionBus.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

// Anyone on the bus may own any name and call anyone: it serves the test program alone.
constexpr const char* kConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

class Daemon {
public:
    Daemon() {
        const QString config = folder_.filePath("bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // The socket is made in the same temporary folder as the configuration.
        file.write(QString::fromLatin1(kConfig).arg(folder_.path()).toUtf8());
        file.close();
        process_.start("dbus-daemon",
                       {"--config-file=" + config, "--nofork", "--nopidfile", "--print-address"});
        if (!process_.waitForStarted(5000))
            return;
        // The address may arrive in pieces, so this waits for a whole line. It gives up when 5
        // seconds pass without new output or the daemon ends.
        while (!process_.canReadLine() && process_.waitForReadyRead(5000)) {
        }
        address_ = process_.readLine().trimmed().toStdString();
        if (!address_.empty())
            setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    // This body runs before the members are destroyed, so the daemon is stopped before its folder
    // is removed.
    ~Daemon() {
        process_.kill();
        process_.waitForFinished(2000);
    }
    const std::string& Address() const { return address_; }

private:
    QTemporaryDir folder_;
    QProcess process_;
    std::string address_;
};

} // namespace

const std::string& PrivateSessionBus() {
    // Made once, even with several threads calling, and destroyed at program exit.
    static Daemon daemon;
    return daemon.Address();
}
