// The window naming Qt itself, which reaches it through no include path of the editor's.
#include "editor/Form1.h"

#include <QWidget>

void ShowTheWindow(QWidget& window) {
    window.show();
}
