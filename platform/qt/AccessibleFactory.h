// How the stand-in's controls appear to screen readers where Qt's own interfaces would mislead:
// the status bar in its role, decorative shapes left out of the tree, the grid with its corner.
#pragma once

// Installs the factory; called once the application object exists.
void InstallAccessibleFactory();
