// A spin edit whose value is its text read as a 32-bit integer; MinValue = MaxValue = 0 means
// no limits. Of typed characters it accepts only digits, "+", "-" and the decimal separator.
#pragma once

#include "platform/Control.h"

#include <QAbstractSpinBox>

#include <cstdint>

// A screen reader reads and sets the value as a number, within the 32-bit range when unbounded.
class TSpinEdit : public QAbstractSpinBox, public TControl {
    Q_OBJECT
    Q_PROPERTY(int value READ Value WRITE SetValue)
    Q_PROPERTY(int minimum READ Minimum)
    Q_PROPERTY(int maximum READ Maximum)
    Q_PROPERTY(int stepSize READ StepSize)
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

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;

private:
    int32_t Limited(int64_t value) const;

    int32_t minValue_ = 0;
    int32_t maxValue_ = 0;
};
