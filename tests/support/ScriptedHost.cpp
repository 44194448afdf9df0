#include "tests/support/ScriptedHost.h"

#include "platform/Form.h"

#include <stdexcept>

void ScriptedHost::ShowMessage(const std::string& caption, const std::string& text) {
    lastCaption = caption;
    messages.push_back(text);
    if (onMessage)
        onMessage(text);
}

TModalResult ScriptedHost::AskYesNoCancel(const std::string& caption, const std::string& text) {
    lastCaption = caption;
    questions.push_back(text);
    if (questionReplies.empty())
        throw std::logic_error("unexpected question: " + text);
    const TModalResult reply = questionReplies.front();
    questionReplies.pop_front();
    return reply;
}

std::optional<std::string> ScriptedHost::ChooseOpenFile(const std::string&) {
    if (openReplies.empty())
        throw std::logic_error("unexpected open dialog");
    auto reply = openReplies.front();
    openReplies.pop_front();
    return reply;
}

std::optional<std::string> ScriptedHost::ChooseSaveFile(const std::string& initial) {
    lastSaveInitial = initial;
    if (saveReplies.empty())
        throw std::logic_error("unexpected save dialog");
    auto reply = saveReplies.front();
    saveReplies.pop_front();
    return reply;
}

void ScriptedHost::RunModal(TForm& form) {
    form.show();
    if (onModal)
        onModal(form);
    form.hide();
}
