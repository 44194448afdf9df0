// The Statistics window naming Qt itself, which reaches it through no include path of its folder's.
#include "overview/StatisticsForm.h"

#include <QWidget>

void ShowTheWindow(QWidget& window) {
    window.show();
}
