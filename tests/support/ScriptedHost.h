// Answers the modal interactions in tests: records every message, replies from scripted queues,
// and runs a modal window's script instead of a nested event loop.
#pragma once

#include "platform/ModalHost.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class ScriptedHost : public TModalHost {
public:
    ScriptedHost() { SetModalHost(this); }
    ~ScriptedHost() override { SetModalHost(nullptr); }

    std::vector<std::string> messages; // texts of the message boxes, in order
    std::vector<std::string> reasons;  // the system's reason shown with each, or empty
    // Native paths the user chooses; nothing: the dialog is cancelled.
    std::deque<std::optional<std::string>> openReplies;
    std::deque<std::optional<std::string>> saveReplies;
    std::deque<TModalResult> questionReplies;
    std::vector<std::string> questions;
    // The default answer of each Yes/No question, in order (of AskYesNo's only).
    std::vector<TModalResult> questionDefaults;
    // What the user types into a one-line question; nothing: it is cancelled.
    std::deque<std::optional<std::string>> inputReplies;
    // The replies to ChooseName, and the names and current one it last offered.
    std::deque<std::optional<std::string>> nameReplies;
    std::vector<std::string> lastNames;
    std::string lastCurrentName;
    std::vector<std::string> inputValues; // what each question's edit box was primed with
    std::string lastPrompt;
    std::function<void(TForm&)> onModal; // what the user does while a modal window is shown
    std::function<void(const std::string&)> onMessage;

    void ShowMessage(const std::string& caption, const std::string& text) override;
    void ShowMessageWithReason(const std::string& caption, const std::string& text,
                               const std::string& reason) override;
    TModalResult AskYesNoCancel(const std::string& caption, const std::string& text) override;
    TModalResult AskYesNo(const std::string& caption, const std::string& text,
                          TModalResult defaultAnswer) override;
    std::optional<TFilePath> ChooseOpenFile(const TFilePath& initial) override;
    std::optional<TFilePath> ChooseSaveFile(const TFilePath& initial) override;
    std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                          const std::string& value) override;
    std::optional<std::string> ChooseName(const std::string& caption,
                                          const std::vector<std::string>& names,
                                          const std::string& current) override;
    void RunModal(TForm& form) override;

    std::string lastCaption;
    std::string lastSaveInitial;
};
