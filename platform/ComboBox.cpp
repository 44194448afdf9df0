/*
 * Wraps a QComboBox as a component, with property writers that go through the same setters as
 * program code. A change of the current index travels from Qt's signal through
 * Application->Dispatch to the bound handler, if there is one.
 */
#include "platform/ComboBox.h"

#include "platform/Application.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/ControlWidget.h"

#include <QComboBox>

TComboBox::TComboBox(TComponent* owner)
    : TControl(owner, std::make_unique<Face>(new QComboBox, QPalette::Base)) {
    PublishControlProperties();
    // Published ahead of ItemIndex because writers run in that order: an index set on a box that
    // is still empty would select nothing.
    Publish("Items", [this](const TPropValue& v) {
        std::vector<std::string> items;
        for (const TPropValue& item : v.items)
            items.push_back(item.AsText());
        SetItems(items);
    });
    Publish("ItemIndex",
            [this](const TPropValue& v) { SetItemIndex(static_cast<int>(v.AsInt())); });
    auto& box = ControlWidgetAs<QComboBox>(*this);
    QObject::connect(&box, &QComboBox::currentIndexChanged, &box, [this] {
        if (onChange_)
            Application->Dispatch([this] { onChange_(this); });
    });
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
    auto& box = ControlWidgetAs<QComboBox>(*this);
    // Clearing the box and adding the first item both move the current index, to -1 and then to 0;
    // blocked signals keep that from raising the change event.
    const QSignalBlocker quiet(&box);
    box.clear();
    for (const std::string& item : items)
        box.addItem(AnsiToQString(item));
}

int TComboBox::ItemIndex() const {
    return ControlWidgetAs<QComboBox>(*this).currentIndex();
}

void TComboBox::SetItemIndex(int index) {
    ControlWidgetAs<QComboBox>(*this).setCurrentIndex(index);
}

std::string TComboBox::Text() const {
    return QStringToAnsi(ControlWidgetAs<QComboBox>(*this).currentText());
}

void TComboBox::BindEvent(const std::string& event, const THandler& handler) {
    if (event == "OnChange")
        onChange_ = HandlerAs<TNotifyEvent>(handler, event);
    else
        TControl::BindEvent(event, handler);
}
