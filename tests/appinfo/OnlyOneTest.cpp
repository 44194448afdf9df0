/*
 * Checks the single-instance guard of TAppInfo, which counts references on a global atom named
 * from the application title. Loaded takes a reference when OnlyOne is set; if the atom already
 * existed, the application is terminated and its title becomes "destroy me". Destroying the
 * component gives its reference back. The tests share the global Application object, so a title
 * has to be set before a component is loaded.
 */
#include "appinfo/AppInfo.h"
#include "platform/Application.h"
#include "platform/win/GlobalAtoms.h"
#include "platform/win/ShellIcon.h"
#include "platform/win/Windows.h"
#include "tests/appinfo/DescribedForm.h"
#include "tests/support/PrivateRuntimeFolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class OnlyOneTest : public testing::Test {
protected:
    void TearDown() override {
        // Application outlives the test, and a guard may have left it terminated under the marker
        // title, which the next test must not start with.
        Application->Initialize();
        Application->SetTitle("Orlimo");
    }

    // A component as a form description with OnlyOne set leaves it after Loaded.
    static std::unique_ptr<TAppInfo> Guarded() {
        auto component = std::make_unique<TAppInfo>(nullptr);
        component->OnlyOne = true;
        // Loaded is what takes the atom; without this call the flag is only stored, as
        // AComponentMadeByCodeGetsNoGuard shows.
        component->Loaded();
        return component;
    }

    PrivateRuntimeFolder runtime;
};

struct AtomNameCase {
    // Becomes part of the test name, where GoogleTest accepts only letters, digits and
    // underscores, so titles with spaces or "!!" would not do.
    const char* label;
    const char* title;
    const char* atomName;
};

void PrintTo(const AtomNameCase& c, std::ostream* os) {
    *os << '"' << c.title << '"';
}

class OnlyOneAtomName : public OnlyOneTest, public testing::WithParamInterface<AtomNameCase> {};

// "ExactlyTwentyChars!! and more" has 29 characters and keeps 20, so it shares its atom name with
// the 20-character title. The single reference goes away with the component, after which the name
// is no longer found.
TEST_P(OnlyOneAtomName, IsOnlyOneAndTheTitlesFirst20Characters) {
    Application->SetTitle(GetParam().title);
    auto component = Guarded();
    EXPECT_FALSE(Application->Terminated()) << "no other instance runs";
    EXPECT_EQ(Application->Title(), GetParam().title);
    EXPECT_EQ(GlobalAtomReferences(GetParam().atomName), 1);
    component.reset();
    EXPECT_EQ(GlobalFindAtomA(GetParam().atomName), 0);
}

INSTANTIATE_TEST_SUITE_P(Titles, OnlyOneAtomName,
                         testing::Values(AtomNameCase{"Empty", "", "OnlyOne"},
                                         AtomNameCase{"Short", "Guard", "OnlyOneGuard"},
                                         AtomNameCase{"Twenty", "ExactlyTwentyChars!!",
                                                      "OnlyOneExactlyTwentyChars!!"},
                                         AtomNameCase{"Longer", "ExactlyTwentyChars!! and more",
                                                      "OnlyOneExactlyTwentyChars!!"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(OnlyOneTest, AnotherInstancesAtomEndsThisStartUnderTheMarkerTitle) {
    // Another application whose title shares the first 20 characters holds the atom.
    const ATOM other = GlobalAddAtomA("OnlyOneExactlyTwentyChars!!");
    Application->SetTitle("ExactlyTwentyChars!! but longer than thirty characters");
    auto component = Guarded();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(Application->Title(), "destroy me");
    EXPECT_EQ(GlobalAtomReferences("OnlyOneExactlyTwentyChars!!"), 2)
        << "the ending instance adds its own reference too";
    component.reset();
    EXPECT_EQ(GlobalAtomReferences("OnlyOneExactlyTwentyChars!!"), 1);
    EXPECT_EQ(GlobalDeleteAtom(other), 0);
}

// The component loaded first finds no atom and creates it; the other finds it and terminates the
// application. Both references on "OnlyOneTwo guards" are released although the title is "destroy
// me" by then, so the release must not build the name from the current title.
TEST_F(OnlyOneTest, TheSecondOfTwoComponentsEndsTheApplication) {
    Application->SetTitle("Two guards");
    auto form = std::make_unique<DescribedForm>(R"([
        {"name": "First", "class": "TAppInfo", "properties": {"OnlyOne": true}},
        {"name": "Second", "class": "TAppInfo", "properties": {"OnlyOne": true}}])");
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(Application->Title(), "destroy me");
    EXPECT_EQ(GlobalAtomReferences("OnlyOneTwo guards"), 2);
    form.reset();
    EXPECT_EQ(GlobalFindAtomA("OnlyOneTwo guards"), 0);
}

TEST_F(OnlyOneTest, AComponentMadeByCodeGetsNoGuard) {
    Application->SetTitle("By code");
    {
        TAppInfo component(nullptr);
        component.OnlyOne = true;
        EXPECT_EQ(GlobalFindAtomA("OnlyOneBy code"), 0);
    }
    EXPECT_FALSE(Application->Terminated());
}

// Orlimo's own description: the guard, the icon and the taskbar hiding all off.
TEST_F(OnlyOneTest, WithEverythingOffDestructionTouchesNoAtomIconOrWindow) {
    std::vector<DWORD> shellCalls;
    SetShellNotifyHook([&](DWORD message, const NOTIFYICONDATAA&) {
        shellCalls.push_back(message);
        return 1;
    });
    const HWND application = Application->Handle();
    // The marker style and the hidden window make a stray write visible: restyling or showing the
    // window during loading or destruction would alter what is compared below.
    SetWindowLongA(application, GWL_EXSTYLE, 0x4242);
    ShowWindow(application, SW_HIDE);
    auto form = std::make_unique<DescribedForm>(R"([{"name": "About", "class": "TAppInfo",
        "properties": {"Product": "Orlimo", "Cheia": "cinci", "TryIconActive": false,
                       "HideFromTaskBar": false}}])");
    EXPECT_FALSE(form->Component("About").OnlyOne);
    form.reset();
    // The hook refers to the local vector, so it is removed before the test ends, but only after
    // the form's destruction has had its chance to call the shell.
    SetShellNotifyHook(nullptr);

    EXPECT_TRUE(shellCalls.empty());
    EXPECT_EQ(GetWindowLongA(application, GWL_EXSTYLE), 0x4242);
    EXPECT_FALSE(IsWindowVisible(application));
    EXPECT_EQ(FindWindowA(nullptr, ""), 0) << "no hidden window was made";
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(runtime.Path() + "/orlimo-atoms")));
    EXPECT_FALSE(Application->Terminated());
    ShowWindow(application, SW_SHOWNORMAL);
    SetWindowLongA(application, GWL_EXSTYLE, 0);
}

} // namespace
