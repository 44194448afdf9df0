/*
 * Picks who answers modal questions: the host set by SetModalHost, or else a Qt host built on the
 * first ModalHost call.
 */
#include "platform/ModalHost.h"

#include "platform/Application.h"
#include "platform/qt/QtModalHost.h"

namespace {
TModalHost* installed = nullptr;
} // namespace

TModalHost& ModalHost() {
    static QtModalHost qtHost;
    return installed ? *installed : qtHost;
}

void SetModalHost(TModalHost* host) {
    installed = host;
}

void ShowMessage(const std::string& text) {
    ModalHost().ShowMessage(Application->Title(), text);
}
