#include "platform/SpinEdit.h"

#include "platform/qt/ControlWidget.h"

#include "platform/IntParse.h"
#include "platform/qt/CodePage.h"

#include <QLineEdit>
#include <QLocale>

#include <algorithm>

TSpinEdit::TSpinEdit(TComponent* owner)
    : QAbstractSpinBox(), TControl(owner, std::make_unique<Face>(this, false, QPalette::Base)) {
    PublishControlProperties();
    Publish("MaxValue",
            [this](const TPropValue& v) { maxValue_ = static_cast<int32_t>(v.AsInt()); });
    Publish("MinValue",
            [this](const TPropValue& v) { minValue_ = static_cast<int32_t>(v.AsInt()); });
    Publish("Value", [this](const TPropValue& v) { SetValue(static_cast<int32_t>(v.AsInt())); });
    setAccelerated(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    SetValue(0);
}

std::string TSpinEdit::Text() const {
    return QStringToAnsi(lineEdit()->text());
}

void TSpinEdit::SetText(const std::string& text) {
    lineEdit()->setText(AnsiToQString(text));
}

int32_t TSpinEdit::Value() const {
    return TryStrToInt(Text()).value_or(0);
}

void TSpinEdit::SetValue(int32_t value) {
    SetText(std::to_string(Limited(value)));
}

int32_t TSpinEdit::Minimum() const {
    return minValue_ == 0 && maxValue_ == 0 ? INT32_MIN : minValue_;
}

int32_t TSpinEdit::Maximum() const {
    return minValue_ == 0 && maxValue_ == 0 ? INT32_MAX : maxValue_;
}

int32_t TSpinEdit::Limited(int64_t value) const {
    return static_cast<int32_t>(std::clamp<int64_t>(value, Minimum(), Maximum()));
}

QValidator::State TSpinEdit::validate(QString& input, int&) const {
    const QString separator = QLocale().decimalPoint();
    for (const QChar c : input)
        if (!c.isDigit() && c != u'+' && c != u'-' && !separator.contains(c))
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

void TSpinEdit::stepBy(int steps) {
    SetValue(Limited(static_cast<int64_t>(Value()) + steps));
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled;
}
