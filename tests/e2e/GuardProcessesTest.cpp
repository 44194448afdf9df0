// Two real processes of the guard demo, in a runtime folder of their own.
#include "platform/win/GlobalAtoms.h"
#include "tests/support/PrivateRuntimeFolder.h"
#include "tests/support/QtPrinters.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// An upper limit for each single wait, not an expected duration; a wait ends as soon as its
// condition is met.
constexpr int kTimeoutMs = 20000;

// Owns one child process and keeps everything it has printed so far, so a test can look at earlier
// lines again after waiting for later ones.
class DemoProcess {
public:
    // The environment and channel mode must be set before start, which hands them to the child.
    // Processes given the same runtime folder can find each other, and separate channels keep
    // error text out of Lines.
    DemoProcess(const std::string& runtime, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("LSAN_OPTIONS",
                           "suppressions=" ORLIMO_LSAN_SUPPRESSIONS ":print_suppressions=0");
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(ORLIMO_GUARD_DEMO, arguments);
    }
    // Ends a child that is still running when a failed ASSERT leaves the test early, and waits so
    // that it is gone before the runtime folder is.
    ~DemoProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kTimeoutMs);
        }
    }

    // Waits until the output holds line after the first `after` lines of the output.
    bool WaitForLine(const QString& line, int after = 0) {
        QElapsedTimer timer;
        timer.start();
        // The match is on a whole line, not on part of one.
        while (Lines().mid(after).indexOf(line) < 0) {
            // Looks once more before giving up, as the line may have arrived between the last look
            // and the timeout or the end of the process.
            if (timer.elapsed() > kTimeoutMs || process_.state() == QProcess::NotRunning)
                return Lines().mid(after).indexOf(line) >= 0;
            // Waits in short slices so that the time limit and the process state are checked again
            // even when nothing is printed.
            process_.waitForReadyRead(100);
        }
        return true;
    }
    // True only for a normal exit with code 0. Call it while the process is still running:
    // QProcess answers false when asked to wait for one that has already ended.
    bool Finished() {
        const bool finished = process_.waitForFinished(kTimeoutMs);
        Lines();
        return finished && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }
    void Close() { process_.write("close\n"); }
    // Gives the process no chance to tidy up after itself, unlike Close, which asks it to end
    // through its standard input.
    void Kill() {
        process_.kill();
        process_.waitForFinished(kTimeoutMs);
    }
    // The full text is split anew on each call, so a line that arrives in two pieces is whole once
    // its second piece is read.
    QStringList Lines() {
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
        return output_.split('\n', Qt::SkipEmptyParts);
    }
    QString Errors() { return QString::fromUtf8(process_.readAllStandardError()); }

private:
    QProcess process_;
    QString output_;
};

// Only the first 20 characters count: the long title below gives "OnlyOneGuard demo with a ti",
// the short one "OnlyOneGuard demo".
std::string AtomName(const QString& title) {
    return "OnlyOne" + title.left(20).toStdString();
}

class GuardProcesses : public testing::TestWithParam<QString> {
protected:
    PrivateRuntimeFolder runtime;
};

TEST_P(GuardProcesses, ASecondStartRestoresTheFirstAndEnds) {
    const QString title = GetParam();
    const std::string atom = AtomName(title);
    EXPECT_EQ(GlobalAtomReferences(atom.c_str()), 0);
    DemoProcess first(runtime.Path(), {title, "--minimized"});
    ASSERT_TRUE(first.WaitForLine("ready")) << first.Errors().toStdString();
    // The count follows the processes: 1 with the first running, 2 as the second reports it, and 1
    // again once the second has ended.
    EXPECT_EQ(GlobalAtomReferences(atom.c_str()), 1);

    DemoProcess second(runtime.Path(), {title});
    // The second must end by itself; nothing asks it to close.
    ASSERT_TRUE(second.Finished()) << second.Errors().toStdString();
    EXPECT_EQ(second.Lines(), QStringList({"references 2", "title destroy me"}));
    EXPECT_TRUE(first.WaitForLine("restored"));
    EXPECT_EQ(GlobalAtomReferences(atom.c_str()), 1);

    first.Close();
    ASSERT_TRUE(first.Finished()) << first.Errors().toStdString();
    EXPECT_TRUE(first.Lines().contains("title " + title));
    EXPECT_EQ(GlobalFindAtomA(atom.c_str()), 0);
}

// A title over 30 characters is searched for whole, so its window is still found.
INSTANTIATE_TEST_SUITE_P(Titles, GuardProcesses,
                         testing::Values(QString("Guard demo"),
                                         QString("Guard demo with a title of over thirty "
                                                 "characters")),
                         [](const auto& info) {
                             // GoogleTest allows no spaces in test names, so the titles cannot
                             // serve; their lengths, 10 and 49, choose the name.
                             return std::string(info.param.size() > 30 ? "OverThirty" : "Short");
                         });

TEST(GuardProcessesRaise, ASecondStartRaisesAFirstThatIsNotMinimized) {
    PrivateRuntimeFolder runtime;
    DemoProcess first(runtime.Path(), {"Guard demo", "--inactive"});
    ASSERT_TRUE(first.WaitForLine("ready")) << first.Errors().toStdString();
    // Counts the lines printed so far, so that an "activated" from the first's own start is not
    // taken for the one the second causes.
    const int before = static_cast<int>(first.Lines().size());

    DemoProcess second(runtime.Path(), {"Guard demo"});
    ASSERT_TRUE(second.Finished()) << second.Errors().toStdString();
    EXPECT_TRUE(second.Lines().contains("title destroy me"));
    EXPECT_TRUE(first.WaitForLine("activated", before));
    first.Close();
    EXPECT_TRUE(first.Finished());
}

TEST(GuardProcessesKilled, AKilledFirstInstanceLeavesNoAtomBehind) {
    PrivateRuntimeFolder runtime;
    const std::string atom = AtomName("Guard demo");
    {
        DemoProcess first(runtime.Path(), {"Guard demo"});
        ASSERT_TRUE(first.WaitForLine("ready")) << first.Errors().toStdString();
        EXPECT_EQ(GlobalAtomReferences(atom.c_str()), 1);
        first.Kill();
    }
    // The killed process could not remove its atom, yet the lookup must no longer find it.
    EXPECT_EQ(GlobalFindAtomA(atom.c_str()), 0);

    DemoProcess next(runtime.Path(), {"Guard demo"});
    ASSERT_TRUE(next.WaitForLine("ready")) << "the next start runs";
    // One reference means the new process counts only itself, and so it runs as a first instance
    // and keeps its own title.
    EXPECT_TRUE(next.Lines().contains("references 1"));
    next.Close();
    ASSERT_TRUE(next.Finished());
    EXPECT_TRUE(next.Lines().contains("title Guard demo"));
}

} // namespace
