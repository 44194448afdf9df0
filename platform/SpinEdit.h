// A spin edit whose value is its text read as a 32-bit integer; MinValue = MaxValue = 0 means
// no limits. Of typed characters it accepts only digits, "+", "-" and the decimal separator.
#pragma once

#include "platform/Control.h"

#include <QAbstractSpinBox>

#include <cstdint>

class TSpinEdit : public QAbstractSpinBox, public TControl {
public:
    explicit TSpinEdit(TComponent* owner);

    std::string Text() const;
    void SetText(const std::string& text);
    // The text read with the integer parse; 0 when it is not an integer.
    int32_t Value() const;
    void SetValue(int32_t value);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;

private:
    int32_t Limited(int64_t value) const;

    int32_t minValue_ = 0;
    int32_t maxValue_ = 0;
};
