/*
 * Hangs a submenu of recent files on a menu item and rebuilds it each time it is about to show, so
 * it reflects the stored list and the files present at that moment. Choosing a file hands its path
 * to the caller's callback through Dispatch. The item's key opens the same submenu below the title
 * of the menu that holds it.
 */
#include "platform/RecentFilesMenu.h"
#include "platform/qt/MenuWidgets.h"

#include "platform/Application.h"
#include "platform/Menu.h"
#include "platform/RecentFiles.h"
#include "platform/qt/QtFilePath.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <sys/stat.h>

namespace {

// Any failure of stat counts as missing, also a folder that may not be searched. Links are
// followed, so a link to nothing is missing too.
bool Exists(const TFilePath& path) {
    struct stat status {};
    return ::stat(path.Native().c_str(), &status) == 0;
}

void Fill(QMenu& menu, const std::function<void(const TFilePath&)>& chosen) {
    // The entries belong to this menu, so clearing deletes them along with their connections.
    menu.clear();
    const std::vector<TFilePath> files = RecentFiles();
    bool missing = false;
    int number = 0;
    for (const TFilePath& file : files) {
        const bool there = Exists(file);
        missing = missing || !there;
        QString text = FilePathToQString(file);
        // A single & would mark an access key. Doubling comes before the number is added, whose
        // own & must stay single.
        text.replace(u'&', QStringLiteral("&&"));
        // The first nine entries get the digits 1 to 9 as access keys; a tenth stays without a
        // number.
        if (++number < 10)
            text = QStringLiteral("&%1 ").arg(number) + text;
        if (!there)
            text += QObject::tr(" (missing)");
        QAction* action = menu.addAction(text);
        action->setToolTip(FilePathToQString(file));
        // Callback and path are copied, since the list here ends with Fill; the inner copy keeps
        // them usable even if the entry is deleted while the callback runs.
        QObject::connect(action, &QAction::triggered, &menu, [chosen, file] {
            Application->Dispatch([chosen, file] { chosen(file); });
        });
    }
    if (files.empty())
        menu.addAction(QObject::tr("No Recent Files"))->setEnabled(false);
    menu.addSeparator();
    QAction* removeMissing = menu.addAction(QObject::tr("Remove &Missing Files"));
    removeMissing->setEnabled(missing);
    // Works on the list as shown but looks at each file again, so one that has come back in the
    // meantime is kept.
    QObject::connect(removeMissing, &QAction::triggered, &menu, [files] {
        for (const TFilePath& file : files)
            if (!Exists(file))
                ForgetRecentFile(file);
    });
    QAction* clear = menu.addAction(QObject::tr("&Clear List"));
    clear->setEnabled(!files.empty());
    QObject::connect(clear, &QAction::triggered, &menu, [] { ClearRecentFiles(); });
}

} // namespace

void AttachRecentFiles(TMenuItem& item, std::function<void(const TFilePath&)> chosen) {
    QAction& action = ItemAction(item);
    auto* menu = new QMenu;
    menu->setObjectName("recentFilesMenu");
    action.setMenu(menu);
    // The action does not own its menu, so the menu is told to go when the action does.
    QObject::connect(&action, &QObject::destroyed, menu, &QObject::deleteLater);
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [menu, chosen = std::move(chosen)] { Fill(*menu, chosen); });
    // Its key, from the window: the submenu, under the title of the menu that holds it.
    QObject::connect(&action, &QAction::triggered, menu, [menu, &action] {
        // Looks for the menu that holds this action and then for the bar that holds that menu. If
        // the holder is not directly in a menu bar, nothing pops up.
        for (QObject* widget : action.associatedObjects()) {
            auto* holder = qobject_cast<QMenu*>(widget);
            if (!holder || holder == menu)
                continue;
            for (QObject* above : holder->menuAction()->associatedObjects())
                if (auto* bar = qobject_cast<QMenuBar*>(above)) {
                    const QRect title = bar->actionGeometry(holder->menuAction());
                    // The title's corner is in the bar's coordinates, while popup wants a place on
                    // the screen.
                    menu->popup(bar->mapToGlobal(title.bottomLeft()));
                    return;
                }
        }
    });
}
