// The Compare window naming Qt itself, which reaches it through no include path of its folder's.
#include "diffview/CompareForm.h"

#include <QWidget>

void ShowTheWindow(QWidget& window) {
    window.show();
}
