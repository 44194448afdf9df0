// Edit > Find and Replace... (Ctrl+H): shows the window of its own that app/ hands in, which
// searches and changes the image through the main window's public interface.
#pragma once

#include "platform/Form.h"

#include <functional>

class FindReplaceCommands {
public:
    // What shows the Find and Replace window; nothing is shown without it.
    void SetShow(std::function<void()> show) { show_ = std::move(show); }
    THandlerTable Handlers();

private:
    std::function<void()> show_;
};
