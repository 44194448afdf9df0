/*
 * Stands in for the user in every modal interaction. Each call first records what it was shown,
 * then takes the next reply from the queue of its kind, in the order the test filled it. A
 * question with no reply left throws, so an unexpected dialog ends in an error rather than a wait.
 * Messages need no reply.
 */
#include "tests/support/ScriptedHost.h"
#include "platform/qt/FormWindow.h"

#include "platform/Form.h"

#include <stdexcept>

void ScriptedHost::ShowMessage(const std::string& caption, const std::string& text) {
    // Passes an empty reason, which keeps messages and reasons the same length, so one index fits
    // both.
    ShowMessageWithReason(caption, text, {});
}

void ScriptedHost::ShowMessageWithReason(const std::string& caption, const std::string& text,
                                         const std::string& reason) {
    lastCaption = caption;
    messages.push_back(text);
    reasons.push_back(reason);
    // Called after the recording, so the callback already finds this message in the list.
    if (onMessage)
        onMessage(text);
}

TModalResult ScriptedHost::AskYesNoCancel(const std::string& caption, const std::string& text) {
    lastCaption = caption;
    questions.push_back(text);
    // The question is recorded before the throw, so the test can still see it.
    if (questionReplies.empty())
        throw std::logic_error("unexpected question: " + text);
    const TModalResult reply = questionReplies.front();
    questionReplies.pop_front();
    return reply;
}

// The default is only noted, never used as the reply. Both kinds of question share questions and
// questionReplies, so an index into questionDefaults matches questions only when no AskYesNoCancel
// came between.
TModalResult ScriptedHost::AskYesNo(const std::string& caption, const std::string& text,
                                    TModalResult defaultAnswer) {
    questionDefaults.push_back(defaultAnswer);
    return AskYesNoCancel(caption, text);
}

namespace {

// An empty queue and an empty entry differ: with "/a" and nothing queued, the first dialog returns
// the path, the second is cancelled and the third throws.
std::optional<TFilePath> TakeReply(std::deque<std::optional<std::string>>& replies,
                                   const char* dialog) {
    if (replies.empty())
        throw std::logic_error(std::string("unexpected ") + dialog + " dialog");
    const auto reply = replies.front();
    replies.pop_front();
    if (!reply)
        return std::nullopt;
    return TFilePath::FromNative(*reply);
}

} // namespace

std::optional<TFilePath> ScriptedHost::ChooseOpenFile(const TFilePath&) {
    return TakeReply(openReplies, "open");
}

std::optional<TFilePath> ScriptedHost::ChooseSaveFile(const TFilePath& initial) {
    // Kept before the reply is taken, so the proposed path is known even when the dialog is
    // cancelled.
    lastSaveInitial = initial.Native();
    return TakeReply(saveReplies, "save");
}

std::optional<std::string> ScriptedHost::InputQuery(const std::string& caption,
                                                    const std::string& prompt,
                                                    const std::string& value) {
    lastCaption = caption;
    lastPrompt = prompt;
    inputValues.push_back(value);
    if (inputReplies.empty())
        throw std::logic_error("unexpected question: " + prompt);
    // Copied out first, as pop_front destroys the entry.
    auto reply = inputReplies.front();
    inputReplies.pop_front();
    return reply;
}

std::optional<std::string> ScriptedHost::ChooseName(const std::string& caption,
                                                    const std::vector<std::string>& names,
                                                    const std::string& current) {
    lastCaption = caption;
    lastNames = names;
    lastCurrentName = current;
    if (nameReplies.empty())
        throw std::logic_error("unexpected choice: " + caption);
    auto reply = nameReplies.front();
    nameReplies.pop_front();
    return reply;
}

// The window is really shown while onModal acts on it, and the call returns once the script does.
// Without a script it is shown and hidden at once.
void ScriptedHost::RunModal(TForm& form) {
    WindowOf(form).show();
    if (onModal)
        onModal(form);
    WindowOf(form).hide();
}
