// The basic types the event handlers speak in: the sender object and the common event signatures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TGetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
// The shift state as a bit set; 0 is the empty state.
using TShiftState = uint32_t;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// A key pressed: Key is its virtual key code (see Keys.h); a handler that sets it to 0 takes the
// key, so the control does not act on it.
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
// A wheel turned over a control by WheelDelta (120 a notch, positive away from the user); a
// handler that sets Handled takes the turn.
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, bool& Handled)>;

class TFilePath;
// Files dropped onto a window, in the order the drag carried them.
using TDropFilesEvent = std::function<void(TObject* Sender, const std::vector<TFilePath>& Files)>;

#include <variant>

// A handler as a form binds it to an event by name.
using THandler =
    std::variant<TNotifyEvent, TCloseQueryEvent, TKeyPressEvent, TSelectCellEvent, TGetEditEvent,
                 TMouseEvent, TKeyEvent, TMouseWheelEvent, TDropFilesEvent>;
