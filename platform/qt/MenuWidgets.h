// What the menu bar and its items are on the screen, for platform/ itself and the harnesses.
#pragma once

#include "platform/Menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include <map>

struct TMainMenu::Bar {
    QMenuBar* bar;
};

struct TMenuItem::Action {
    QAction* action = nullptr;
    QMenu* submenu = nullptr;
    std::map<int, QActionGroup*> radioGroups; // of the items in the submenu, owned by it
};

TMainMenu::Bar& BarOf(const TMainMenu& menu);
TMenuItem::Action& ActionOf(const TMenuItem& item);
inline QMenuBar& MenuBar(const TMainMenu& menu) {
    return *BarOf(menu).bar;
}
inline QAction& ItemAction(const TMenuItem& item) {
    return *ActionOf(item).action;
}
// The item's drop-down menu, made when first asked for.
QMenu& ItemSubmenu(const TMenuItem& item);
