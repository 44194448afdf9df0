// The basic types the event handlers speak in: the sender object and the common event signatures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

#include <variant>

// A handler as a form binds it to an event by name.
using THandler = std::variant<TNotifyEvent, TCloseQueryEvent, TKeyPressEvent, TSelectCellEvent,
                              TGetEditEvent, TMouseEvent>;
