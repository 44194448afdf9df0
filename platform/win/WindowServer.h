// Carries the window calls between the user's running applications: each application serves
// its windows on a local socket named after its process, in the user's runtime folder.
#pragma once

#include "platform/win/WindowTable.h"

#include <optional>

// Starts answering other processes' window calls; they are answered while the event loop runs.
void ServeWindows();
// The first window captioned caption in another of the user's running applications, or 0.
HWND FindRemoteWindow(const char* caption);
// Runs op on a window of another process; nothing when its process does not answer.
std::optional<int64_t> RunRemoteWindowOp(HWND handle, TWindowOp op, int32_t argument);
