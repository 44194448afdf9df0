// The Find and Replace window naming Qt itself, which reaches it through no include path of its
// folder's.
#include "search/FindReplaceForm.h"

#include <QWidget>

void ShowTheWindow(QWidget& window) {
    window.show();
}
