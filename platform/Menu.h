// The main menu bar and its items: captions, enabled and checked states, radio groups, clicks.
#pragma once

#include "platform/Component.h"

#include <memory>

class TControl;

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;

    // The bar on the screen is platform/'s (platform/qt/MenuWidgets.h).
    struct Bar;

private:
    friend Bar& BarOf(const TMainMenu& menu);
    std::unique_ptr<Bar> bar_;
};

// A top-level item holds a drop-down menu; an item inside one is a command, or a separator when
// its caption is "-". Items of one menu that share a GroupIndex and are radio items form one
// radio group, in which checking one unchecks the others. ShortCut ("Ctrl+Z") and
// SecondaryShortCuts (a list of such texts) give an item its keys, shown beside its caption.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    std::string Caption() const;
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Checked() const;
    void SetChecked(bool checked);
    // Raises the click event as choosing the item does.
    void Click();
    // The item's keys act only while control, or a control inside it, has the focus; elsewhere
    // the focused control has them. Chosen from the menu, the item acts wherever the focus is.
    void KeepKeysTo(TControl& control);

    void SetParentComponent(TComponent* parent) override;
    void BindEvent(const std::string& event, const THandler& handler) override;

    // The item's action and drop-down menu are platform/'s (platform/qt/MenuWidgets.h).
    struct Action;

private:
    friend Action& ActionOf(const TMenuItem& item);
    void JoinRadioGroup();

    std::unique_ptr<Action> action_;
    std::string caption_;
    TMenuItem* parentItem_ = nullptr;
    bool radioItem_ = false;
    int groupIndex_ = 0;
    TNotifyEvent onClick_;
};
