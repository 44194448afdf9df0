// The window reaching through a control into the widget behind it.
#include "editor/Form1.h"
#include "platform/StringGrid.h"

void ReachBehindTheGrid(TForm1& form) {
    (void)FaceOf(*form.Grid).widget;
}
