#include "appinfo/AppInfo.h"

#include "platform/Icon.h"

// The notification-area icon is not built yet: the writers only store their values.
void TAppInfo::SetTryIconActive(bool Value) {
    tryIconActive_ = Value;
}

void TAppInfo::SetTryIcon(TIcon* Value) {
    if (Value && Value != tryIcon_.get())
        tryIcon_->Assign(*Value);
}

void TAppInfo::SetTryIconToolTip(std::string Value) {
    tryIconToolTip_ = Value.substr(0, 62);
}

void TAppInfo::SetHideFromTaskBar(bool Value) {
    hideFromTaskBar_ = Value;
}
