// Every modal interaction passes through here, so that the real program answers it with Qt's
// dialogs and a test answers it with scripted replies.
#pragma once

#include "storage/FilePath.h"

#include <optional>
#include <string>
#include <vector>

class TForm;

enum class TModalResult { mrNone, mrOk, mrCancel, mrYes, mrNo };

class TModalHost {
public:
    virtual ~TModalHost() = default;
    // The simple message box: caption, text, one OK button.
    virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
    // The same box with the system's reason below its text, in smaller words: the text still
    // reads first. A host that has no place for it shows the text alone.
    virtual void ShowMessageWithReason(const std::string& caption, const std::string& text,
                                       const std::string& reason) {
        (void)reason;
        ShowMessage(caption, text);
    }
    // A question with the buttons Yes, No and Cancel; mrCancel when dismissed.
    virtual TModalResult AskYesNoCancel(const std::string& caption, const std::string& text) = 0;
    // A question with the buttons Yes and No, the given one (mrYes or mrNo) the default; mrNo
    // when dismissed.
    virtual TModalResult AskYesNo(const std::string& caption, const std::string& text,
                                  TModalResult defaultAnswer) = 0;
    // The common file dialogs; nothing when cancelled.
    virtual std::optional<TFilePath> ChooseOpenFile(const TFilePath& initial) = 0;
    virtual std::optional<TFilePath> ChooseSaveFile(const TFilePath& initial) = 0;
    // Readies the open (save false) or save dialog ahead of its first use, while the program is
    // idle; answering needs nothing ready.
    virtual void PrepareFileDialog(bool save) { (void)save; }
    // A one-line question: caption, prompt and an edit box primed with value; the text typed, or
    // nothing when cancelled.
    virtual std::optional<std::string>
    InputQuery(const std::string& caption, const std::string& prompt, const std::string& value) = 0;
    // A choice of one of names, with a box that narrows the list to the names holding its text;
    // the name chosen, or nothing when cancelled. A host that has no list chooses nothing.
    virtual std::optional<std::string> ChooseName(const std::string& caption,
                                                  const std::vector<std::string>& names,
                                                  const std::string& current) {
        (void)caption;
        (void)names;
        (void)current;
        return std::nullopt;
    }
    // Shows the form modally and returns once it has been closed.
    virtual void RunModal(TForm& form) = 0;
};

// The host in force; the Qt host unless one was installed.
TModalHost& ModalHost();
// Installs host (not owned) until it is removed by passing nullptr.
void SetModalHost(TModalHost* host);

// The application's simple message box, captioned with the application title.
void ShowMessage(const std::string& text);
// The same, with the system's reason below the text; the box alone for an empty reason.
void ShowMessage(const std::string& text, const std::string& reason);
