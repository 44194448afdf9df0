#include "platform/StatusBar.h"

#include "platform/qt/CodePage.h"

#include <QAccessible>
#include <QLabel>

namespace {
constexpr int kPanelGap = 2;
} // namespace

TStatusBar::TStatusBar(TComponent* owner) : QFrame(), TControl(owner, *this) {
    PublishControlProperties();
    Publish("BorderWidth", [this](const TPropValue& v) {
        border_ = static_cast<int>(v.AsInt());
        PlacePanels();
    });
    Publish("Panels", [this](const TPropValue& v) { SetPanels(v); });
    Publish("SimplePanel", [](const TPropValue& v) { (void)v.AsBool(); });
    Publish("SizeGrip", [](const TPropValue& v) { (void)v.AsBool(); });
    Publish("UseSystemFont", [](const TPropValue& v) { (void)v.AsBool(); });
}

// Panels keep their designed widths, left to right; what the bar is too narrow for is cut off at
// its right edge rather than squeezed.
void TStatusBar::PlacePanels() {
    int left = border_;
    const int height = std::max(this->height() - 2 * border_, 0);
    for (size_t i = 0; i < panels_.size(); ++i) {
        panels_[i]->setGeometry(left, border_, widths_[i], height);
        left += widths_[i] + kPanelGap;
    }
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    PlacePanels();
}

void TStatusBar::SetPanels(const TPropValue& panels) {
    for (const TPropValue& panel : panels.items) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText); // file names and paths show as written
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
        label->setIndent(2);
        if (const TPropValue* text = panel.Field("Text"))
            label->setText(AnsiToQString(text->AsText()));
        const TPropValue* width = panel.Field("Width");
        widths_.push_back(width ? static_cast<int>(width->AsInt()) : 50);
        panels_.push_back(label);
    }
    PlacePanels();
}

std::string TStatusBar::PanelText(int index) const {
    return QStringToAnsi(panels_.at(static_cast<size_t>(index))->text());
}

// A screen reader is told of every new text, as it is of a status bar's message.
void TStatusBar::SetPanelText(int index, const std::string& text) {
    QLabel* panel = panels_.at(static_cast<size_t>(index));
    panel->setText(AnsiToQString(text));
    QAccessibleEvent changed(panel, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

int TStatusBar::PanelWidth(int index) const {
    return widths_.at(static_cast<size_t>(index));
}
