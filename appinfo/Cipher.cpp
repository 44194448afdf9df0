#include "appinfo/AppInfo.h"

// The cipher is not built yet.
void TAppInfo::Encrypt(uint8_t, uint8_t) {}
void TAppInfo::Decrypt(uint8_t, uint8_t) {}
