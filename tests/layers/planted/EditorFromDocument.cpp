// The document reaching up into the window above it.
#include "editor/Form1.h"
