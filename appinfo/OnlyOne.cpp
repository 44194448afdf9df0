#include "appinfo/AppInfo.h"

#include "platform/Application.h"
#include "platform/win/GlobalAtoms.h"
#include "platform/win/Windows.h"

#include <cstdio>

namespace {

// "OnlyOne" and the first 20 characters of the title as it was when the guard ran, shared by
// every component of the process, so the atom released at the end is the one added at start.
char OnlyOneAtomName[28];

constexpr size_t kAtomTitleLength = 20;

// Brings the running instance's application window forward and ends this start. The search
// takes the whole title, however long, so that a long title still finds its window.
void GiveWayToRunningInstance() {
    const std::string searchText = Application->Title();
    Application->SetTitle("destroy me");
    if (const HWND running = FindWindowA(nullptr, searchText.c_str())) {
        if (IsIconic(running))
            ShowWindow(running, SW_RESTORE);
        else
            BringWindowToTop(running);
    }
    Application->Terminate();
}

} // namespace

void TAppInfo::CheckOnlyOne() {
    std::snprintf(OnlyOneAtomName, sizeof OnlyOneAtomName, "OnlyOne%s",
                  Application->Title().substr(0, kAtomTitleLength).c_str());
    if (GlobalFindAtomA(OnlyOneAtomName) != 0)
        GiveWayToRunningInstance();
    (void)GlobalAddAtomA(OnlyOneAtomName);
}

void TAppInfo::ReleaseOnlyOneAtom() {
    if (const ATOM atom = GlobalFindAtomA(OnlyOneAtomName))
        (void)GlobalDeleteAtom(atom);
}
