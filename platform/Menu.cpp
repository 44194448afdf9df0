#include "platform/Menu.h"

#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/ControlWidget.h"
#include "platform/qt/MenuBarStyle.h"
#include "storage/Exceptions.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace {
// A key text such as "Ctrl+Z" or "Ctrl+Shift+S"; anything else is refused with its text.
QKeySequence KeyFromText(const std::string& text) {
    const QKeySequence key =
        QKeySequence::fromString(AnsiToQString(text), QKeySequence::PortableText);
    if (key.count() != 1 || key[0].key() == Qt::Key_unknown)
        throw Exception("Invalid ShortCut " + text);
    return key;
}
} // namespace

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner), bar_(new QMenuBar) {
    bar_->setNativeMenuBar(false);
    bar_->setStyle(new MenuBarStyle(bar_));
    // F10 opens the first menu, as on the desktops that have no Alt navigation of their own.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar_);
    f10->setContext(Qt::WindowShortcut);
    QObject::connect(f10, &QShortcut::activated, bar_, [bar = bar_] {
        if (!bar->actions().isEmpty())
            bar->setActiveAction(bar->actions().first());
    });
}

TMainMenu::~TMainMenu() {
    // The form that shows the bar owns it from then on.
    if (!bar_->parent())
        delete bar_;
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), action_(new QAction) {
    QObject::connect(action_, &QAction::triggered, [this] { Click(); });
    Publish("Caption", [this](const TPropValue& v) {
        caption_ = v.AsText();
        // A separator is drawn as a line alone; its caption would be painted beside it.
        action_->setSeparator(caption_ == "-");
        action_->setText(caption_ == "-" ? QString() : AnsiToQString(caption_));
    });
    Publish("Checked", [this](const TPropValue& v) { SetChecked(v.AsBool()); });
    Publish("Enabled", [this](const TPropValue& v) { SetEnabled(v.AsBool()); });
    Publish("GroupIndex", [this](const TPropValue& v) {
        groupIndex_ = static_cast<int>(v.AsInt());
        JoinRadioGroup();
    });
    // The ShortCut comes first among the keys, as the one shown beside the caption.
    Publish("ShortCut", [this](const TPropValue& v) {
        QList<QKeySequence> keys = action_->shortcuts();
        keys.prepend(KeyFromText(v.AsText()));
        action_->setShortcuts(keys);
    });
    Publish("SecondaryShortCuts", [this](const TPropValue& v) {
        QList<QKeySequence> keys = action_->shortcuts();
        for (const TPropValue& key : v.items)
            keys.append(KeyFromText(key.AsText()));
        action_->setShortcuts(keys);
    });
    Publish("RadioItem", [this](const TPropValue& v) {
        radioItem_ = v.AsBool();
        action_->setCheckable(radioItem_ || action_->isChecked());
        JoinRadioGroup();
    });
}

TMenuItem::~TMenuItem() {
    delete action_;
    delete submenu_;
}

std::string TMenuItem::Caption() const {
    return caption_;
}

bool TMenuItem::Enabled() const {
    return action_->isEnabled();
}

void TMenuItem::SetEnabled(bool enabled) {
    action_->setEnabled(enabled);
}

bool TMenuItem::Checked() const {
    return action_->isChecked();
}

void TMenuItem::SetChecked(bool checked) {
    action_->setCheckable(true);
    action_->setChecked(checked);
}

void TMenuItem::Click() {
    if (onClick_)
        Application->Dispatch([this] { onClick_(this); });
}

void TMenuItem::KeepKeysTo(TControl& control) {
    action_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ControlWidget(control).addAction(action_);
}

QMenu& TMenuItem::Submenu() {
    if (!submenu_) {
        submenu_ = new QMenu;
        submenu_->setStyle(new MenuBarStyle(submenu_));
        submenu_->setTitle(action_->text());
        action_->setMenu(submenu_);
    }
    return *submenu_;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
    if (auto* menu = dynamic_cast<TMainMenu*>(parent)) {
        menu->Bar().addAction(action_);
        (void)Submenu();
    } else if (auto* item = dynamic_cast<TMenuItem*>(parent)) {
        parentItem_ = item;
        item->Submenu().addAction(action_);
    }
}

void TMenuItem::JoinRadioGroup() {
    if (!radioItem_ || !parentItem_)
        return;
    QActionGroup*& group = parentItem_->radioGroups_[groupIndex_];
    if (!group)
        group = new QActionGroup(&parentItem_->Submenu());
    group->setExclusive(true);
    group->addAction(action_);
}

void TMenuItem::BindEvent(const std::string& event, const THandler& handler) {
    if (event != "OnClick")
        TComponent::BindEvent(event, handler);
    else if (const auto* click = std::get_if<TNotifyEvent>(&handler))
        onClick_ = *click;
    else
        throw Exception("Handler of the wrong kind for " + event);
}
