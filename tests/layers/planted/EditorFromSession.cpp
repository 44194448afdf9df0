// The file session reaching up into the window that shows it.
#include "editor/Form1.h"
