/*
 * Holds the value of a spin edit purely as the text of its line edit: reading parses that text,
 * setting writes limited digits into it. TSpinEdit forwards to the SpinEditWidget made in its
 * constructor, and the published limits go straight into that widget's fields. SetText and typing
 * do not apply the limits; SetValue and the step arrows do.
 */
#include "platform/SpinEdit.h"

#include "platform/IntParse.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/ControlWidget.h"
#include "platform/qt/SpinEditWidget.h"

#include <QLineEdit>
#include <QLocale>

#include <algorithm>

namespace {
SpinEditWidget& Box(const TSpinEdit& edit) {
    return ControlWidgetAs<SpinEditWidget>(edit);
}
} // namespace

TSpinEdit::TSpinEdit(TComponent* owner)
    : TControl(owner, std::make_unique<Face>(new SpinEditWidget, QPalette::Base)) {
    PublishControlProperties();
    // Storing a limit leaves the present text alone; it counts from the next SetValue or step.
    Publish("MaxValue",
            [this](const TPropValue& v) { Box(*this).maxValue = static_cast<int32_t>(v.AsInt()); });
    Publish("MinValue",
            [this](const TPropValue& v) { Box(*this).minValue = static_cast<int32_t>(v.AsInt()); });
    Publish("Value", [this](const TPropValue& v) { SetValue(static_cast<int32_t>(v.AsInt())); });
}

std::string TSpinEdit::Text() const {
    return Box(*this).Text();
}

void TSpinEdit::SetText(const std::string& text) {
    Box(*this).SetText(text);
}

int32_t TSpinEdit::Value() const {
    return Box(*this).Value();
}

void TSpinEdit::SetValue(int32_t value) {
    Box(*this).SetValue(value);
}

int32_t TSpinEdit::Minimum() const {
    return Box(*this).Minimum();
}

int32_t TSpinEdit::Maximum() const {
    return Box(*this).Maximum();
}

SpinEditWidget::SpinEditWidget() {
    setAccelerated(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    SetValue(0);
}

std::string SpinEditWidget::Text() const {
    return QStringToAnsi(lineEdit()->text());
}

void SpinEditWidget::SetText(const std::string& text) {
    lineEdit()->setText(AnsiToQString(text));
}

int32_t SpinEditWidget::Value() const {
    return TryStrToInt(Text()).value_or(0);
}

void SpinEditWidget::SetValue(int32_t value) {
    SetText(std::to_string(Limited(value)));
}

int32_t SpinEditWidget::Minimum() const {
    return minValue == 0 && maxValue == 0 ? INT32_MIN : minValue;
}

int32_t SpinEditWidget::Maximum() const {
    return minValue == 0 && maxValue == 0 ? INT32_MAX : maxValue;
}

int32_t SpinEditWidget::Limited(int64_t value) const {
    // The minimum must not exceed the maximum, since std::clamp is undefined for such a pair.
    return static_cast<int32_t>(std::clamp<int64_t>(value, Minimum(), Maximum()));
}

// Judges single characters, not the whole: an empty text or "1-2" is acceptable here, and Value
// gives 0 for what does not parse.
QValidator::State SpinEditWidget::validate(QString& input, int&) const {
    const QString separator = QLocale().decimalPoint();
    for (const QChar c : input)
        if (!c.isDigit() && c != u'+' && c != u'-' && !separator.contains(c))
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

void SpinEditWidget::stepBy(int steps) {
    // Added in 64 bits so the sum cannot overflow: one step up from 2147483647 makes 2147483648,
    // which Limited brings back to the maximum.
    SetValue(Limited(static_cast<int64_t>(Value()) + steps));
}

QAbstractSpinBox::StepEnabled SpinEditWidget::stepEnabled() const {
    // Both arrows stay enabled at a limit, where a step just writes the limit again.
    return StepUpEnabled | StepDownEnabled;
}
