/*
 * Decides which accessibility object a screen reader meets for a widget. CreateInterface tests for
 * a window first, then for the kinds of control, and returns null where Qt's own choice is to
 * stand. Unnamed shapes are kept away in two places by the same test: AccessibleContainer leaves
 * them out of a panel's children, and one asked for directly gets an interface that reports itself
 * invisible.
 */
#include "platform/qt/AccessibleFactory.h"

#include "platform/Form.h"
#include "platform/OverviewStrip.h"
#include "platform/Panel.h"
#include "platform/Shape.h"
#include "platform/StatusBar.h"
#include "platform/qt/AccessibleGrid.h"
#include "platform/qt/AccessibleStrip.h"
#include "platform/qt/ControlWidget.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/GridView.h"

#include <QAccessibleWidget>

namespace {

// A shape without a name of its own only decorates: the bands and the logo's dots.
bool IsDecoration(const QWidget* widget) {
    // Giving a shape an accessible name is enough to turn it into content, which is then listed on
    // its panel and read as a graphic.
    return dynamic_cast<const TShape*>(ControlOf(widget)) && widget->accessibleName().isEmpty();
}

class AccessibleDecoration : public QAccessibleWidget {
public:
    explicit AccessibleDecoration(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Graphic) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

// A panel whose children, its decorations left out, are what a screen reader finds on it.
class AccessibleContainer : public QAccessibleWidget {
public:
    explicit AccessibleContainer(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Pane) {}

    int childCount() const override { return static_cast<int>(Shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = Shown();
        return index >= 0 && index < shown.size()
                   ? QAccessible::queryAccessibleInterface(shown[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // indexOf gives -1 for a widget that is not listed, and so also for a decoration or an
        // interface with no widget behind it.
        return child ? static_cast<int>(Shown().indexOf(qobject_cast<QWidget*>(child->object())))
                     : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QList<QWidget*> shown = Shown();
        // Searched from the end because Qt draws later siblings over earlier ones, so where two
        // overlap the one on top is found.
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if ((*it)->isVisible() &&
                QRect((*it)->mapToGlobal(QPoint(0, 0)), (*it)->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(*it);
        return nullptr;
    }

private:
    // Built anew on each call, in the order of the widget's children, so that childCount, child
    // and indexOfChild number the children alike while they come and go. Child windows are left
    // out, since they stand on the screen by themselves and not on the panel.
    QList<QWidget*> Shown() const {
        QList<QWidget*> shown;
        for (QWidget* child : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && !IsDecoration(child))
                shown.append(child);
        return shown;
    }
};

// A window shown modally (the Search and Find Bytes windows, the About box) is a dialog.
class AccessibleForm : public QAccessibleWidget {
public:
    explicit AccessibleForm(FormWindow* form) : QAccessibleWidget(form, QAccessible::Window) {}
    // Worked out at each query and not fixed in the constructor, because the same form may be
    // shown modally one time and not the next.
    QAccessible::Role role() const override {
        const auto* form = static_cast<const FormWindow*>(widget());
        return form->Form().ShownModally() ? QAccessible::Dialog : QAccessible::Window;
    }
};

QAccessibleInterface* CreateInterface(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (auto* form = dynamic_cast<FormWindow*>(widget))
        return new AccessibleForm(form);
    TControl* control = ControlOf(widget);
    if (dynamic_cast<TStatusBar*>(control))
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    // Has to come before the plain TShape test below, which would match unnamed shapes too and
    // present them as graphics.
    if (IsDecoration(widget))
        return new AccessibleDecoration(widget);
    if (dynamic_cast<TShape*>(control))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    if (dynamic_cast<TPanel*>(control))
        return new AccessibleContainer(widget);
    if (auto* grid = dynamic_cast<GridView*>(widget))
        return new AccessibleGrid(*grid);
    if (auto* strip = dynamic_cast<TOverviewStrip*>(control))
        return NewAccessibleStrip(*strip);
    // Null makes Qt go on to its other factories and its built-in interfaces.
    return nullptr;
}

} // namespace

void InstallAccessibleFactory() {
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(CreateInterface);
    installed = true;
}
