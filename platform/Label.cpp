#include "platform/Label.h"

#include "platform/qt/ControlWidget.h"

#include "platform/qt/CodePage.h"

#include <QEvent>
#include <QFontMetrics>

TLabel::TLabel(TComponent* owner) : QLabel(), TControl(owner, std::make_unique<Face>(this, false)) {
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(false); // the parent's colour shows until the label has one of its own
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
    setIndent(0);
    PublishControlProperties();
    Publish("Caption", [this](const TPropValue& v) { SetCaption(v.AsText()); });
    Publish("Transparent", [this](const TPropValue& v) { SetTransparent(v.AsBool()); });
    AdjustBounds();
}

std::string TLabel::Caption() const {
    return QStringToAnsi(text());
}

void TLabel::SetCaption(const std::string& caption) {
    setText(AnsiToQString(caption));
    AdjustBounds();
}

void TLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    setAutoFillBackground(HasColor() && !transparent_);
}

void TLabel::ApplyColor() {
    TControl::ApplyColor();
    setAutoFillBackground(HasColor() && !transparent_);
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        AdjustBounds();
}

void TLabel::AdjustBounds() {
    const QFontMetrics metrics(font());
    const QString shown = text().isEmpty() ? QStringLiteral(" ") : text();
    SetBounds(Left(), Top(), metrics.horizontalAdvance(shown), metrics.height());
}

void TLabel::SetTabStop(bool tabStop) {
    setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus);
}
