// This process's windows as the window calls see them, by handle; and the operations another
// process may ask of them.
#pragma once

#include "platform/win/Windows.h"

#include <optional>
#include <string>

struct TMessage;

// A window of this process: a caption, a visibility and an extended style, and the messages
// sent to it.
class TWindowObject {
public:
    virtual ~TWindowObject() = default;
    virtual std::string Caption() const { return {}; }
    virtual bool Visible() const { return false; }
    virtual bool Iconic() const { return false; }
    virtual void Show(int command) { (void)command; }
    virtual void BringToTop() {}
    virtual void Deliver(TMessage& message);
    LONG ExStyle() const { return exStyle_; }
    virtual void SetExStyle(LONG style) { exStyle_ = style; }

private:
    LONG exStyle_ = 0;
};

HWND RegisterWindow(TWindowObject& window);
void UnregisterWindow(HWND handle);
bool IsLocalHandle(HWND handle);
uint32_t ProcessOfHandle(HWND handle);
// The window of this process named by handle, or nullptr.
TWindowObject* LocalWindow(HWND handle);
// This process's first window captioned caption (any when null), or 0.
HWND FindLocalWindow(const char* caption);

// What the window calls may ask of a window in another process.
enum class TWindowOp : uint8_t { Exists, Visible, Iconic, Show, BringToTop };
// Runs op on a window of this process; nothing when there is no such window.
std::optional<int64_t> RunLocalWindowOp(HWND handle, TWindowOp op, int32_t argument);
