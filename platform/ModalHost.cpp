/*
 * Chooses who answers modal questions and sends the message boxes there under the application's
 * title.
 */
#include "platform/ModalHost.h"

#include "platform/Application.h"
#include "platform/qt/QtModalHost.h"

namespace {
TModalHost* installed = nullptr;
} // namespace

TModalHost& ModalHost() {
    // Built on the first call, even when another host is installed, and kept for later calls.
    static QtModalHost qtHost;
    return installed ? *installed : qtHost;
}

void SetModalHost(TModalHost* host) {
    installed = host;
}

void ShowMessage(const std::string& text) {
    ModalHost().ShowMessage(Application->Title(), text);
}

void ShowMessage(const std::string& text, const std::string& reason) {
    if (reason.empty())
        ShowMessage(text);
    else
        ModalHost().ShowMessageWithReason(Application->Title(), text, reason);
}
