// A spin edit whose value is its text read as a 32-bit integer; MinValue = MaxValue = 0 means
// no limits. Of typed characters it accepts only digits, "+", "-" and the decimal separator.
#pragma once

#include "platform/Control.h"

#include <cstdint>

// A screen reader reads and sets the value as a number, within the 32-bit range when unbounded.
class TSpinEdit : public TControl {
public:
    explicit TSpinEdit(TComponent* owner);

    std::string Text() const;
    void SetText(const std::string& text);
    // The text read with the integer parse; 0 when it is not an integer.
    int32_t Value() const;
    void SetValue(int32_t value);
    int32_t Minimum() const;
    int32_t Maximum() const;
    static int32_t StepSize() { return 1; }
};
