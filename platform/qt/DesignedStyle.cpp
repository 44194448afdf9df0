/*
 * Makes the style on first use, and again if the QPointer finds it destroyed.
 */
#include "platform/qt/DesignedStyle.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

QStyle* DesignedStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create("Fusion");
        style->setParent(qApp);
    }
    return style;
}
