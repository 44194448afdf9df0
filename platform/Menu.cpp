/*
 * Builds the main menu out of Qt objects: a bar, one action per item, and a drop-down menu for an
 * item that needs one. Properties arrive through the handlers the item constructor publishes, and
 * SetParentComponent then hangs the action in the bar or in the parent item's menu. A choice by
 * mouse, key or code ends in Click, which runs the bound handler through the application's
 * Dispatch. Radio groups are kept by the parent item, so an item must have its parent before its
 * radio properties can take effect.
 */
#include "platform/Menu.h"

#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/ControlWidget.h"
#include "platform/qt/MenuBarStyle.h"
#include "platform/qt/MenuWidgets.h"
#include "storage/Exceptions.h"

#include <QKeySequence>
#include <QShortcut>

namespace {
// A key text such as "Ctrl+Z" or "Ctrl+Shift+S"; anything else is refused with its text.
QKeySequence KeyFromText(const std::string& text) {
    const QKeySequence key =
        QKeySequence::fromString(AnsiToQString(text), QKeySequence::PortableText);
    // fromString also accepts several strokes separated by commas, so "Ctrl+K, Ctrl+C" gives a
    // count of 2 and is refused; an empty text gives 0. The count is tested first because key[0]
    // needs at least one stroke.
    if (key.count() != 1 || key[0].key() == Qt::Key_unknown)
        throw Exception("Invalid ShortCut " + text);
    return key;
}
} // namespace

TMainMenu::Bar& BarOf(const TMainMenu& menu) {
    return *menu.bar_;
}

TMenuItem::Action& ActionOf(const TMenuItem& item) {
    return *item.action_;
}

TMainMenu::TMainMenu(TComponent* owner)
    : TComponent(owner), bar_(std::make_unique<Bar>(Bar{new QMenuBar})) {
    QMenuBar* bar = bar_->bar;
    bar->setNativeMenuBar(false);
    bar->setStyle(new MenuBarStyle(bar));
    // F10 opens the first menu, as on the desktops that have no Alt navigation of their own.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar);
    f10->setContext(Qt::WindowShortcut);
    // The bar is the context object of the connection, so the captured pointer is not used once
    // the bar is gone.
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
        if (!bar->actions().isEmpty())
            bar->setActiveAction(bar->actions().first());
    });
}

TMainMenu::~TMainMenu() {
    // The form that shows the bar owns it from then on.
    if (!bar_->bar->parent())
        delete bar_->bar;
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), action_(std::make_unique<Action>()) {
    QAction* action = action_->action = new QAction;
    // The captured this stays valid because the destructor deletes the action together with the
    // item.
    QObject::connect(action, &QAction::triggered, [this] { Click(); });
    Publish("Caption", [this, action](const TPropValue& v) {
        caption_ = v.AsText();
        // A separator is drawn as a line alone; its caption would be painted beside it.
        action->setSeparator(caption_ == "-");
        action->setText(caption_ == "-" ? QString() : AnsiToQString(caption_));
    });
    Publish("Checked", [this](const TPropValue& v) { SetChecked(v.AsBool()); });
    Publish("Enabled", [this](const TPropValue& v) { SetEnabled(v.AsBool()); });
    Publish("GroupIndex", [this](const TPropValue& v) {
        groupIndex_ = static_cast<int>(v.AsInt());
        // GroupIndex and RadioItem may come in either order: each handler tries to join, and the
        // join does nothing until the item is a radio item with a parent.
        JoinRadioGroup();
    });
    // The ShortCut comes first among the keys, as the one shown beside the caption.
    Publish("ShortCut", [action](const TPropValue& v) {
        QList<QKeySequence> keys = action->shortcuts();
        // Prepending puts this key first even when the secondary ones were set before it.
        keys.prepend(KeyFromText(v.AsText()));
        action->setShortcuts(keys);
    });
    Publish("SecondaryShortCuts", [action](const TPropValue& v) {
        QList<QKeySequence> keys = action->shortcuts();
        for (const TPropValue& key : v.items)
            keys.append(KeyFromText(key.AsText()));
        action->setShortcuts(keys);
    });
    Publish("RadioItem", [this, action](const TPropValue& v) {
        radioItem_ = v.AsBool();
        // An item already checked stays checkable when RadioItem is false; otherwise it would lose
        // its check.
        action->setCheckable(radioItem_ || action->isChecked());
        JoinRadioGroup();
    });
}

// QAction::setMenu does not take ownership, so the drop-down menu is deleted here as well; it is
// null for an item that never needed one. The radio groups are children of that menu and go with
// it.
TMenuItem::~TMenuItem() {
    delete action_->action;
    delete action_->submenu;
}

std::string TMenuItem::Caption() const {
    return caption_;
}

bool TMenuItem::Enabled() const {
    return action_->action->isEnabled();
}

void TMenuItem::SetEnabled(bool enabled) {
    action_->action->setEnabled(enabled);
}

bool TMenuItem::Checked() const {
    return action_->action->isChecked();
}

void TMenuItem::SetChecked(bool checked) {
    // Only a checkable action can be checked, so this comes first. The item stays checkable even
    // after SetChecked(false), and from then on Qt flips the check itself when the user chooses
    // the item, before the click handler runs.
    action_->action->setCheckable(true);
    action_->action->setChecked(checked);
}

// A call from code does not look at Enabled and does not flip a check as a choice by the user may;
// it only runs the handler, if one is bound.
void TMenuItem::Click() {
    if (onClick_)
        Application->Dispatch([this] { onClick_(this); });
}

void TMenuItem::KeepKeysTo(TControl& control) {
    // This context looks at the widgets the action was added to, which is why the action must also
    // be added to the control's widget.
    action_->action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ControlWidget(control).addAction(action_->action);
}

// Makes the drop-down menu on first use, so a plain command never gets one. The title is copied
// from the action's text at that moment.
QMenu& ItemSubmenu(const TMenuItem& item) {
    TMenuItem::Action& action = ActionOf(item);
    if (!action.submenu) {
        action.submenu = new QMenu;
        action.submenu->setStyle(new MenuBarStyle(action.submenu));
        action.submenu->setTitle(action.action->text());
        action.action->setMenu(action.submenu);
    }
    return *action.submenu;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
    // An item of the bar gets its drop-down menu at once, even before it has children; an item
    // inside another makes the parent's menu if need be. Any other parent leaves the action
    // unattached.
    if (auto* menu = dynamic_cast<TMainMenu*>(parent)) {
        MenuBar(*menu).addAction(action_->action);
        (void)ItemSubmenu(*this);
    } else if (auto* item = dynamic_cast<TMenuItem*>(parent)) {
        parentItem_ = item;
        ItemSubmenu(*item).addAction(action_->action);
    }
}

void TMenuItem::JoinRadioGroup() {
    if (!radioItem_ || !parentItem_)
        return;
    // The reference points into the parent's table, so a group made here is found by the next item
    // with the same index. An action belongs to one group at a time: changing GroupIndex from 1 to
    // 2 moves it out of the first group.
    QActionGroup*& group = ActionOf(*parentItem_).radioGroups[groupIndex_];
    if (!group)
        group = new QActionGroup(&ItemSubmenu(*parentItem_));
    group->setExclusive(true);
    group->addAction(action_->action);
}

void TMenuItem::BindEvent(const std::string& event, const THandler& handler) {
    if (event != "OnClick")
        TComponent::BindEvent(event, handler);
    else if (const auto* click = std::get_if<TNotifyEvent>(&handler))
        onClick_ = *click;
    else
        throw Exception("Handler of the wrong kind for " + event);
}
