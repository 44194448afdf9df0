#include "platform/StatusBar.h"

#include "platform/CodePage.h"

#include <QHBoxLayout>
#include <QLabel>

TStatusBar::TStatusBar(TComponent* owner) : QFrame(), TControl(owner, *this) {
    PublishControlProperties();
    Publish("BorderWidth", [this](const TPropValue& v) {
        layout()->setContentsMargins(QMargins() + static_cast<int>(v.AsInt()));
    });
    Publish("Panels", [this](const TPropValue& v) { SetPanels(v); });
    Publish("SimplePanel", [](const TPropValue& v) { (void)v.AsBool(); });
    Publish("SizeGrip", [](const TPropValue& v) { (void)v.AsBool(); });
    Publish("UseSystemFont", [](const TPropValue& v) { (void)v.AsBool(); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(QMargins());
    row->setSpacing(2);
    row->addStretch(1);
}

void TStatusBar::SetPanels(const TPropValue& panels) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    for (const TPropValue& panel : panels.items) {
        auto* label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
        label->setIndent(2);
        if (const TPropValue* text = panel.Field("Text"))
            label->setText(AnsiToQString(text->AsText()));
        if (const TPropValue* width = panel.Field("Width"))
            label->setFixedWidth(static_cast<int>(width->AsInt()));
        row->insertWidget(row->count() - 1, label);
        panels_.push_back(label);
    }
}

std::string TStatusBar::PanelText(int index) const {
    return QStringToAnsi(panels_.at(static_cast<size_t>(index))->text());
}

void TStatusBar::SetPanelText(int index, const std::string& text) {
    panels_.at(static_cast<size_t>(index))->setText(AnsiToQString(text));
}

int TStatusBar::PanelWidth(int index) const {
    return panels_.at(static_cast<size_t>(index))->minimumWidth();
}
