/*
 * Sets up the demo window from a JSON description, with handlers looked up by name in a table, and
 * prints a line for each click on the icon.
 */
#include "GuardForm.h"

#include "appinfo/AppInfo.h"

#include <cstdio>

void Report(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Output to a pipe is buffered in blocks, so without the flush a waiting reader would see the
    // line late.
    std::fflush(stdout);
}

TGuardForm::TGuardForm(TComponent* owner) : TForm(owner), Guard(nullptr) {
    RegisterAppInfoClass();
    LoadDescription(":/guard/GuardForm.json", Handlers());
}

TGuardForm::~TGuardForm() = default;

THandlerTable TGuardForm::Handlers() {
    using namespace std::placeholders;
    return {
        {"GuardTryIconClick", TNotifyEvent([this](TObject* s) { GuardTryIconClick(s); })},
        {"GuardTryIconRightClick",
         TMouseEvent(std::bind(&TGuardForm::GuardTryIconRightClick, this, _1, _2, _3, _4, _5))},
    };
}

void TGuardForm::BindComponents() {
    // The cast leaves Guard null if the component found is of another class.
    Guard = dynamic_cast<TAppInfo*>(FindComponent("Guard"));
}

void TGuardForm::GuardTryIconClick(TObject*) {
    Report("icon click");
}

void TGuardForm::GuardTryIconRightClick(TObject*, TMouseButton, TShiftState, int X, int Y) {
    Report("icon right click " + std::to_string(X) + " " + std::to_string(Y));
}
