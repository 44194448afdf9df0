// The Qt side of the fuzz targets that need it: one application on the offscreen platform, a
// runtime folder of the run's own (so atoms and window sockets meet no other process), and a
// modal host that answers at once, since nobody is there to close a message box.
#pragma once

#include "platform/Application.h"
#include "platform/ModalHost.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <vector>

// Keeps what the program would have shown, for the target to check.
class AnsweringHost : public TModalHost {
public:
    void ShowMessage(const std::string&, const std::string& text) override {
        messages.push_back(text);
    }
    TModalResult AskYesNoCancel(const std::string&, const std::string&) override {
        return TModalResult::mrCancel;
    }
    TModalResult AskYesNo(const std::string&, const std::string&,
                          TModalResult defaultAnswer) override {
        return defaultAnswer;
    }
    std::optional<TFilePath> ChooseOpenFile(const TFilePath&) override { return {}; }
    std::optional<TFilePath> ChooseSaveFile(const TFilePath&) override { return {}; }
    std::optional<std::string> InputQuery(const std::string&, const std::string&,
                                          const std::string&) override {
        return {};
    }
    void RunModal(TForm&) override {}

    std::vector<std::string> messages;
};

inline AnsweringHost& StartFuzzApplication() {
    static AnsweringHost* host = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("QT_FONT_DPI", "96", 1);
        static QTemporaryDir runtime;
        setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
        static int argc = 1;
        static char name[] = "orlimo-fuzz";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        Application->Initialize();
        Application->SetTitle("Orlimo");
        auto* answering = new AnsweringHost;
        SetModalHost(answering);
        return answering;
    }();
    return *host;
}
