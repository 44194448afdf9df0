// Answers the modal interactions of a benchmark without a window, counting the messages.
#pragma once

#include "platform/ModalHost.h"

#include <deque>

class SilentHost : public TModalHost {
public:
    SilentHost() { SetModalHost(this); }
    ~SilentHost() override { SetModalHost(nullptr); }
    void ShowMessage(const std::string&, const std::string&) override { ++messages; }
    TModalResult AskYesNoCancel(const std::string&, const std::string&) override {
        return TModalResult::mrNo;
    }
    TModalResult AskYesNo(const std::string&, const std::string&, TModalResult) override {
        return TModalResult::mrNo;
    }
    std::optional<TFilePath> ChooseOpenFile(const TFilePath&) override { return {}; }
    std::optional<TFilePath> ChooseSaveFile(const TFilePath&) override { return {}; }
    std::optional<std::string> InputQuery(const std::string&, const std::string&,
                                          const std::string&) override {
        if (answers.empty())
            return {};
        std::string answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
    void RunModal(TForm&) override {}

    int64_t messages = 0;
    // What the next input queries are answered, in turn; none once they are used up.
    std::deque<std::string> answers;
};
