// The real program's answers to modal interactions: QMessageBox, the program's own file dialogs
// (FileChooser.h, each kept from one use to the next), QInputDialog, a nested event loop.
#pragma once

#include "platform/ModalHost.h"

class QtModalHost : public TModalHost {
public:
    void ShowMessage(const std::string& caption, const std::string& text) override;
    void ShowMessageWithReason(const std::string& caption, const std::string& text,
                               const std::string& reason) override;
    TModalResult AskYesNoCancel(const std::string& caption, const std::string& text) override;
    TModalResult AskYesNo(const std::string& caption, const std::string& text,
                          TModalResult defaultAnswer) override;
    std::optional<TFilePath> ChooseOpenFile(const TFilePath& initial) override;
    std::optional<TFilePath> ChooseSaveFile(const TFilePath& initial) override;
    void PrepareFileDialog(bool save) override;
    std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                          const std::string& value) override;
    std::optional<std::string> ChooseName(const std::string& caption,
                                          const std::vector<std::string>& names,
                                          const std::string& current) override;
    void RunModal(TForm& form) override;
};
