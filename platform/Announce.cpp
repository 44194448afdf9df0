/*
 * Lends the focused widget a text as its accessible description and raises the change event for
 * it. One static record holds the loan, so each ends before the next begins.
 */
#include "platform/Announce.h"

#include "platform/qt/AccessibleNotices.h"
#include "platform/qt/CodePage.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

struct TLentDescription {
    // Turns null when the widget is destroyed, so giving back then touches nothing.
    QPointer<QWidget> widget;
    QString kept; // the widget's own description, given back once the focus moves
    QMetaObject::Connection restore;
};

TLentDescription& Current() {
    static TLentDescription told;
    return told;
}

void GiveBack() {
    TLentDescription& told = Current();
    QObject::disconnect(told.restore);
    if (told.widget)
        told.widget->setAccessibleDescription(told.kept);
    told.widget = nullptr;
}

} // namespace

void Announce(const std::string& text) {
    // Without this, a second text under an unmoved focus would keep the first text as the widget's
    // own description.
    GiveBack();
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    TLentDescription& told = Current();
    told.widget = focus;
    told.kept = focus->accessibleDescription();
    focus->setAccessibleDescription(AnsiToQString(text));
    QAccessibleEvent changed(focus, QAccessible::DescriptionChanged);
    RaiseAccessibleNotice(changed);
    told.restore = QObject::connect(qApp, &QApplication::focusChanged, qApp, [] { GiveBack(); });
}
