// The document reaching the component face by a name that no include line shows.
#define COMPONENT_TYPES "platform/Types.h"
#include COMPONENT_TYPES
