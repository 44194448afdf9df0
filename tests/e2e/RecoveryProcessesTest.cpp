// The editor in a process of its own: edits, then ends as a kill, a session's end, a hang-up or
// an interrupt ends it; a new process recovers the changes, and what it saves is every edit.
#include "document/ContiguousDocument.h"
#include "recovery/JournalFolder.h"
#include "recovery/JournalReader.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempDir.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

namespace {

// Drives a child editor through lines on its standard input, ends it with a signal, and lets a
// second child take over from the journal left on disk. The two share only the state folder and
// data.bin, so what the second one saves must come from those. kEdits is the common script: it
// goes line by line to the first child and is replayed in memory by Expected, whose result the
// saved file must match. The first child must have ended before the journal is read.
constexpr int kTimeoutMs = 20000;

class Child {
public:
    Child(const std::string& state, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both children get the same state folder, inside the test's own directory: the second
        // finds the first one's journal there, and the user's real state folder is left alone.
        environment.insert("XDG_STATE_HOME", QString::fromStdString(state));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("LSAN_OPTIONS",
                           "suppressions=" ORLIMO_LSAN_SUPPRESSIONS ":print_suppressions=0");
        process_.setProcessEnvironment(environment);
        process_.start(ORLIMO_RECOVERY_CHILD, arguments);
    }
    ~Child() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kTimeoutMs);
        }
    }

    // Answers repeat, so a line is looked for by count: seen_ holds how many of that text earlier
    // calls took. After three "ok" were taken, the next call needs a fourth in the output.
    // Different texts are counted apart, so the order between them is not checked.
    bool WaitForLine(const QString& line) {
        QElapsedTimer timer;
        timer.start();
        while (Lines().count(line) <= seen_[line]) {
            // The output is searched before this test of the state, so an answer that comes
            // together with the process's end, as "quit" may give, is still found.
            if (timer.elapsed() > kTimeoutMs || process_.state() == QProcess::NotRunning)
                return false;
            process_.waitForReadyRead(50);
        }
        ++seen_[line];
        return true;
    }
    // True means that the child has run the command, so commands cannot overtake each other. An
    // "error" answer is not matched and ends in the timeout.
    bool Send(const std::string& command) {
        process_.write((command + "\n").c_str());
        return WaitForLine("ok");
    }
    void Signal(int signal) { ::kill(static_cast<pid_t>(process_.processId()), signal); }
    // Whether it ended by itself with status 0.
    bool EndedCleanly() {
        const bool finished = process_.waitForFinished(kTimeoutMs);
        return finished && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }
    void WaitForEnd() { process_.waitForFinished(kTimeoutMs); }
    QStringList Lines() {
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
        return output_.split('\n', Qt::SkipEmptyParts);
    }
    std::string Errors() { return process_.readAllStandardError().toStdString(); }

private:
    QProcess process_;
    QString output_;
    std::map<QString, int> seen_;
};

struct EndCase {
    const char* name;
    int signal;
    bool syncFirst; // wait for the journal's own sync before the signal
    bool clean;     // the process ends by itself, with status 0
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

// What the child is asked to do, with the document each step leaves.
const std::vector<std::string> kEdits = {
    "replace 0 1 41", "replace 10 0 696e736572746564",
    "replace 2 3 -",  "undo",
    "redo",           "replace 5 1 ff",
    "undo",           "replace 0 0 3e3e",
};

// For "0123456789abcdef" the first three edits give "A123456789abcdef", then
// "A123456789insertedabcdef", then "A156789insertedabcdef". The undo and redo cancel out, the ff
// written over the 8 is undone, and the last edit puts 3e3e in front: ">>A156789insertedabcdef",
// 23 bytes.
std::string Expected(const std::string& original) {
    ContiguousDocument document(
        std::span(reinterpret_cast<const uint8_t*>(original.data()), original.size()));
    const auto bytes = [](const std::string& hex) {
        std::vector<uint8_t> out;
        for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
            out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        return out;
    };
    for (const std::string& edit : kEdits) {
        std::istringstream words(edit);
        std::string command, hex;
        int64_t at = 0, removed = 0;
        words >> command >> at >> removed >> hex;
        if (command == "undo")
            document.Undo();
        else if (command == "redo")
            document.Redo();
        else
            document.Replace({at, removed}, bytes(hex));
    }
    std::string out(static_cast<size_t>(document.Size()), '\0');
    document.Read(0, {reinterpret_cast<uint8_t*>(out.data()), out.size()});
    return out;
}

class RecoveryProcesses : public testing::TestWithParam<EndCase> {
protected:
    TempDir dir;
    std::string state = dir.File("state");
};

} // namespace

TEST_P(RecoveryProcesses, ANewProcessRecoversEveryEdit) {
    const EndCase& c = GetParam();
    const std::string original = "0123456789abcdef";
    dir.Write("data.bin", original);
    const std::string path = dir.File("data.bin");
    {
        Child editing(state, {QString::fromStdString(path)});
        ASSERT_TRUE(editing.WaitForLine("ready")) << editing.Errors();
        for (const std::string& edit : kEdits)
            ASSERT_TRUE(editing.Send(edit)) << edit << editing.Errors();
        // Without the sync, SIGKILL still leaves what the child had already written, since the
        // kernel keeps a dead process's writes. Both kill cases must therefore show the same steps
        // below.
        if (c.syncFirst) {
            ASSERT_TRUE(editing.Send("sync"));
        }
        editing.Signal(c.signal);
        if (c.clean)
            EXPECT_TRUE(editing.EndedCleanly()) << editing.Errors();
        else
            editing.WaitForEnd();
        EXPECT_FALSE(editing.Lines().join("\n").contains("message:")) << "no question, no error";
    }
    const std::string folder = state + "/orlimo";
    const std::vector<FoundJournal> left = AllJournals(folder);
    ASSERT_EQ(left.size(), 1u);
    const JournalContents contents = ReadJournalFile(left[0].path);
    // Undo and redo are journaled as steps of their own: the eight lines of kEdits must give eight
    // steps, not just the five replaces.
    EXPECT_EQ(contents.steps.size(), kEdits.size()) << "every step, the last one included";
    EXPECT_EQ(contents.unreadBytes, 0);
    EXPECT_EQ(dir.Read("data.bin"), original) << "nothing saved yet";

    // The reply is handed over in advance, as the question about the changes comes during
    // start-up; "ready" is printed after that, so "save" meets the recovered document.
    Child recovering(state, {"--yes", QString::fromStdString(path)});
    ASSERT_TRUE(recovering.WaitForLine("ready")) << recovering.Errors();
    ASSERT_TRUE(recovering.Send("save")) << recovering.Errors();
    ASSERT_TRUE(recovering.Send("quit"));
    EXPECT_TRUE(recovering.EndedCleanly()) << recovering.Errors();
    EXPECT_FALSE(recovering.Lines().join("\n").contains("message:"))
        << recovering.Lines().join("\n").toStdString();
    EXPECT_EQ(dir.Read("data.bin"), Expected(original));
    EXPECT_TRUE(AllJournals(folder).empty());
}

INSTANTIATE_TEST_SUITE_P(Ends, RecoveryProcesses,
                         testing::Values(EndCase{"KilledMidBatch", SIGKILL, false, false},
                                         EndCase{"KilledAfterTheSync", SIGKILL, true, false},
                                         EndCase{"SessionEnd", SIGTERM, false, true},
                                         EndCase{"HangUp", SIGHUP, false, true},
                                         EndCase{"Interrupt", SIGINT, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });
