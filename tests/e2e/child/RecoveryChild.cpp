// The editor as the program starts it (its start-up steps and its signal handling), driven by
// lines on the standard input, so that a test can edit in a process of its own and then end it
// as a crash, a kill or a session's end would.
//   orlimo_recovery_child [--yes | --no]... [FILE]
// Each --yes or --no answers the next question, in order; any other question fails the run.
// Lines: "replace AT REMOVED HEX", "undo", "redo", "sync" (answers once the journal is on
// disk), "save", "quit". Each is answered "ok" (or "error: ...") on the standard output.
#include "app/StartUp.h"
#include "document/Document.h"
#include "editor/Form1.h"
#include "platform/Application.h"
#include "platform/EndSignals.h"
#include "platform/Menu.h"
#include "platform/qt/FormWindow.h"
#include "recovery/RecoveryJournal.h"
#include "session/FileSession.h"
#include "tests/support/ScriptedHost.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <sstream>
#include <unistd.h>

namespace {
void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

void Run(TForm1& form, const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    Document& document = form.Session().Doc();
    if (command == "replace") {
        int64_t at = 0, removed = 0;
        std::string hex;
        words >> at >> removed >> hex;
        document.Replace({at, removed}, FromHex(hex == "-" ? "" : hex));
    } else if (command == "undo") {
        form.Undo1->Click();
    } else if (command == "redo") {
        form.Redo1->Click();
    } else if (command == "sync") {
        // The worker's own sync, unasked.
        if (const RecoveryJournal* journal = form.Session().Journal().get())
            for (int wait = 0; wait < 5000 && journal->SyncedRecords() < journal->WrittenRecords();
                 ++wait)
                usleep(1000);
    } else if (command == "save") {
        form.Sve1->Click();
    } else if (command == "quit") {
        form.Close();
    } else {
        Say("error: unknown command " + command);
        return;
    }
    Say("ok");
}

void Listen(TForm1& form) {
    auto* requests = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &WindowOf(form));
    QObject::connect(requests, &QSocketNotifier::activated, &WindowOf(form),
                     [&form, requests, pending = std::string()]() mutable {
                         char buffer[4096];
                         const ssize_t length = read(STDIN_FILENO, buffer, sizeof buffer);
                         if (length <= 0) {
                             requests->setEnabled(false);
                             return;
                         }
                         pending.append(buffer, static_cast<size_t>(length));
                         for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                             const std::string line = pending.substr(0, end);
                             pending.erase(0, end + 1);
                             if (!Application->Dispatch([&] { Run(form, line); }))
                                 Say("error");
                         }
                     });
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication qtApplication(argc, argv);
    ScriptedHost host;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--yes" || word == "--no")
            host.questionReplies.push_back(word == "--yes" ? TModalResult::mrYes
                                                           : TModalResult::mrNo);
        else
            file = word;
    }
    host.onMessage = [](const std::string& text) { Say("message: " + text); };
    Application->Initialize();
    Application->SetTitle("Orlimo");
    TForm1* form = nullptr;
    Application->CreateForm(form);
    EndOnSignals([form] { form->EndBySignal(); });
    if (!file.empty())
        OpenAtStart(*form, PathFromCommandLine(file));
    else
        RecoverAtStart(*form);
    Listen(*form);
    // After the start-up steps, which the event loop runs first.
    QTimer::singleShot(0, &WindowOf(*form), [] { Say("ready"); });
    Application->Run();
    return 0;
}
