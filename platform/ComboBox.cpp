#include "platform/ComboBox.h"

#include "platform/Application.h"
#include "platform/qt/CodePage.h"

TComboBox::TComboBox(TComponent* owner) : QComboBox(), TControl(owner, *this, QPalette::Base) {
    PublishControlProperties();
    Publish("Items", [this](const TPropValue& v) {
        std::vector<std::string> items;
        for (const TPropValue& item : v.items)
            items.push_back(item.AsText());
        SetItems(items);
    });
    Publish("ItemIndex",
            [this](const TPropValue& v) { SetItemIndex(static_cast<int>(v.AsInt())); });
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (onChange_)
            Application->Dispatch([this] { onChange_(this); });
    });
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
    const QSignalBlocker quiet(this);
    clear();
    for (const std::string& item : items)
        addItem(AnsiToQString(item));
}

std::string TComboBox::Text() const {
    return QStringToAnsi(currentText());
}

void TComboBox::BindEvent(const std::string& event, const THandler& handler) {
    if (event == "OnChange")
        onChange_ = HandlerAs<TNotifyEvent>(handler, event);
    else
        TControl::BindEvent(event, handler);
}
