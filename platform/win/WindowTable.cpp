/*
 * Keeps this process's windows by number and runs the window calls on them. A handle holds the
 * process id in its upper 32 bits and the number in its lower 32, so a lookup first checks the
 * upper half and then searches by the lower. The table stores plain pointers and owns no window:
 * one must be unregistered before it is destroyed.
 */
#include "platform/win/WindowTable.h"

#include "platform/win/MessageWindow.h"

#include <map>
#include <unistd.h>

namespace {

struct Table {
    std::map<uint32_t, TWindowObject*> windows; // by number, in creation order
    uint32_t lastNumber = 0;
};

Table& Windows() {
    // Made on first use, so a window registered during static initialisation finds it ready.
    static Table table;
    return table;
}

uint32_t ThisProcess() {
    return static_cast<uint32_t>(getpid());
}

} // namespace

void TWindowObject::Deliver(TMessage& message) {
    message.Result = 0;
}

HWND RegisterWindow(TWindowObject& window) {
    Table& table = Windows();
    // Numbers start at 1 and count up without filling gaps, so a handle kept after its window
    // closes does not pass to the next one.
    const uint32_t number = ++table.lastNumber;
    table.windows[number] = &window;
    return (static_cast<HWND>(ThisProcess()) << 32) | number;
}

void UnregisterWindow(HWND handle) {
    // The lower half of another process's handle may equal a number in use here, so such a handle
    // must not erase anything.
    if (IsLocalHandle(handle))
        Windows().windows.erase(static_cast<uint32_t>(handle));
}

bool IsLocalHandle(HWND handle) {
    return handle != 0 && ProcessOfHandle(handle) == ThisProcess();
}

uint32_t ProcessOfHandle(HWND handle) {
    return static_cast<uint32_t>(handle >> 32);
}

TWindowObject* LocalWindow(HWND handle) {
    if (!IsLocalHandle(handle))
        return nullptr;
    const auto found = Windows().windows.find(static_cast<uint32_t>(handle));
    return found == Windows().windows.end() ? nullptr : found->second;
}

HWND FindLocalWindow(const char* caption) {
    for (const auto& [number, window] : Windows().windows)
        if (!caption || window->Caption() == caption)
            return (static_cast<HWND>(ThisProcess()) << 32) | number;
    return 0;
}

std::optional<int64_t> RunLocalWindowOp(HWND handle, TWindowOp op, int32_t argument) {
    TWindowObject* window = LocalWindow(handle);
    if (!window)
        return std::nullopt;
    switch (op) {
    case TWindowOp::Exists:
        return 1;
    case TWindowOp::Visible:
        return window->Visible() ? 1 : 0;
    case TWindowOp::Iconic:
        return window->Iconic() ? 1 : 0;
    case TWindowOp::Show: {
        // Read before Show changes it, as the answer is the earlier state.
        const bool wasVisible = window->Visible();
        window->Show(argument);
        return wasVisible ? 1 : 0;
    }
    case TWindowOp::BringToTop:
        window->BringToTop();
        return 1;
    }
    // DecodeWindowRequest casts the byte it read, so a value outside the enum can arrive; it runs
    // nothing.
    return std::nullopt;
}
