// The spin edit's box: its text is its value, and a screen reader reads and sets it as a number
// through the properties.
#pragma once

#include <QAbstractSpinBox>

#include <cstdint>
#include <string>

class SpinEditWidget : public QAbstractSpinBox {
    Q_OBJECT
    Q_PROPERTY(int value READ Value WRITE SetValue)
    Q_PROPERTY(int minimum READ Minimum)
    Q_PROPERTY(int maximum READ Maximum)
    Q_PROPERTY(int stepSize READ StepSize)
public:
    SpinEditWidget();

    std::string Text() const;
    void SetText(const std::string& text);
    int32_t Value() const;
    void SetValue(int32_t value);
    int32_t Minimum() const;
    int32_t Maximum() const;
    static int32_t StepSize() { return 1; }

    int32_t minValue = 0;
    int32_t maxValue = 0;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;

private:
    int32_t Limited(int64_t value) const;
};
