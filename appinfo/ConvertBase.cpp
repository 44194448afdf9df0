#include "appinfo/AppInfo.h"

// Number base conversion is not built yet.
std::string TAppInfo::ConvertBase(std::string, uint8_t) {
    return "0";
}
