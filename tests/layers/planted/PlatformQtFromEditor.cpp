// The window reaching past the component face into its Qt side.
#include "platform/qt/CodePage.h"
