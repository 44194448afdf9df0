#include "GuardForm.h"

#include "appinfo/AppInfo.h"

#include <QEvent>
#include <QSocketNotifier>
#include <QWindowStateChangeEvent>

#include <cstdio>
#include <unistd.h>

void Report(const std::string& line) {
    std::printf("%s\n", line.c_str());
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
    Guard = dynamic_cast<TAppInfo*>(FindComponent("Guard"));
}

void TGuardForm::GuardTryIconClick(TObject*) {
    Report("icon click");
}

void TGuardForm::GuardTryIconRightClick(TObject*, TMouseButton, TShiftState, int X, int Y) {
    Report("icon right click " + std::to_string(X) + " " + std::to_string(Y));
}

void TGuardForm::CloseOnRequest() {
    requests_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(requests_, &QSocketNotifier::activated, this, [this] { ReadRequests(); });
}

void TGuardForm::ReadRequests() {
    char buffer[64];
    const ssize_t length = read(STDIN_FILENO, buffer, sizeof buffer);
    if (length <= 0) {
        requests_->setEnabled(false);
        return;
    }
    if (std::string(buffer, static_cast<size_t>(length)).find("close") != std::string::npos)
        Close();
}

void TGuardForm::changeEvent(QEvent* event) {
    TForm::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !isMinimized())
            Report("restored");
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        Report("activated");
    }
}
