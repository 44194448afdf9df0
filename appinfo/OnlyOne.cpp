#include "appinfo/AppInfo.h"

// The single-instance guard is not built yet.
void TAppInfo::CheckOnlyOne() {}
