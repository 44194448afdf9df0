// The window reaching up into the dialogs that use it.
#include "search/Form2.h"
