// Carries the window calls between the user's running applications: an application whose
// windows another may look up serves them on a local socket named after its process, in the
// user's runtime folder.
#pragma once

#include "platform/win/WindowTable.h"

#include <optional>

// Starts answering other processes' window calls; they are answered while the event loop runs.
// Only a process that another may look up needs this: one that holds a global atom, the mark by
// which the single-instance guard finds a running instance.
void ServeWindows();
// Stops answering and takes the socket away.
void StopServingWindows();
bool ServingWindows();
// The first window captioned caption in another of the user's running applications, or 0.
// Sockets left behind by processes that have ended are removed on the way.
HWND FindRemoteWindow(const char* caption);
// Runs op on a window of another process; nothing when its process does not answer.
std::optional<int64_t> RunRemoteWindowOp(HWND handle, TWindowOp op, int32_t argument);
