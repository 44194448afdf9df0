/*
 * Shows one line of plain text in a Qt label and keeps the control's bounds equal to the text's
 * measured size. A new caption or a change of font leads to AdjustBounds, which measures again.
 * The ground is painted from two conditions, a colour of its own and no transparency, tested again
 * whenever either is set.
 */
#include "platform/Label.h"

#include "platform/qt/CodePage.h"
#include "platform/qt/ControlWidget.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

class TLabel::Widget : public QLabel {
public:
    explicit Widget(TLabel& label) : label_(label) {}

protected:
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            label_.AdjustBounds();
    }

private:
    TLabel& label_;
};

TLabel::TLabel(TComponent* owner) : TControl(owner, std::make_unique<Face>(new Widget(*this))) {
    QLabel& text = Text();
    text.setTextFormat(Qt::PlainText);
    // The parent's colour shows until the label has one of its own.
    text.setAutoFillBackground(false);
    text.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With a margin or an indent the text would need more room than AdjustBounds measures, and
    // would be cut off.
    text.setMargin(0);
    text.setIndent(0);
    PublishControlProperties();
    Publish("Caption", [this](const TPropValue& v) { SetCaption(v.AsText()); });
    Publish("Transparent", [this](const TPropValue& v) { SetTransparent(v.AsBool()); });
    AdjustBounds();
}

TLabel::Widget& TLabel::Text() const {
    return ControlWidgetAs<Widget>(*this);
}

std::string TLabel::Caption() const {
    return QStringToAnsi(Text().text());
}

void TLabel::SetCaption(const std::string& caption) {
    Text().setText(AnsiToQString(caption));
    AdjustBounds();
}

void TLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    // The same test stands in ApplyColor, so colour and transparency may be set in either order.
    Text().setAutoFillBackground(HasColor() && !transparent_);
}

void TLabel::ApplyColor() {
    TControl::ApplyColor();
    Text().setAutoFillBackground(HasColor() && !transparent_);
}

void TLabel::AdjustBounds() {
    const QFontMetrics metrics(Text().font());
    const QString shown = Text().text().isEmpty() ? QStringLiteral(" ") : Text().text();
    // Only the size follows the text; the top left corner stays, so a longer caption grows to the
    // right.
    SetBounds(Left(), Top(), metrics.horizontalAdvance(shown), metrics.height());
}

void TLabel::SetTabStop(bool tabStop) {
    Text().setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus);
}
