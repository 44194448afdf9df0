// The component stand-in from the save code, which sits below it.
#include "platform/Types.h"
