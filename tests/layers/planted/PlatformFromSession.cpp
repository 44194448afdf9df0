// The file session reaching into the component stand-in for its watch.
#include "platform/FileWatch.h"
