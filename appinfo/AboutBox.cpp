#include "appinfo/AppInfo.h"

// The About box is not built yet.
void TAppInfo::ShowAbout() {}
