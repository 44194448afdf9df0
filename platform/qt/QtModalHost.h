// The real program's answers to modal interactions: QMessageBox, QFileDialog, a nested event loop.
#pragma once

#include "platform/ModalHost.h"

class QtModalHost : public TModalHost {
public:
    void ShowMessage(const std::string& caption, const std::string& text) override;
    TModalResult AskYesNoCancel(const std::string& caption, const std::string& text) override;
    std::optional<std::string> ChooseOpenFile(const std::string& initial) override;
    std::optional<std::string> ChooseSaveFile(const std::string& initial) override;
    void RunModal(TForm& form) override;
};
