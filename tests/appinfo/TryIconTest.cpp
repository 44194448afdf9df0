/*
 * Tests the tray icon of TAppInfo through a hook that takes the place of the shell. The fixture
 * records each shell notification with its data, and the tests compare the order and content of
 * these records with the window style and visibility of the application. Clicks travel the other
 * way: they are posted to the hidden window named in the first record and delivered by running the
 * event loop. Some tooltip refreshes also wait for that loop, so when a test calls processEvents
 * decides how many records it sees. A last test runs without the hook.
 */
#include "appinfo/AppInfo.h"
#include "platform/Application.h"
#include "platform/qt/IconPicture.h"
#include "platform/win/MessageWindow.h"
#include "platform/win/ShellIcon.h"
#include "platform/win/Windows.h"
#include "tests/appinfo/DescribedForm.h"
#include "tests/support/PrivateRuntimeFolder.h"

#include <QCoreApplication>
#include <QCursor>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The notification data is kept as a copy, so a test can compare earlier calls after the component
// has changed or gone.
struct ShellCall {
    DWORD message;
    NOTIFYICONDATAA data;
    std::string Tip() const { return data.szTip; }
};

// Stands in for a shell with a tray: records every call and lets it succeed.
class TryIconTest : public testing::Test {
protected:
    void SetUp() override {
        SetShellNotifyHook([this](DWORD message, const NOTIFYICONDATAA& data) {
            calls.push_back({message, data});
            // A nonzero result tells the component that the shell accepted the call.
            return 1;
        });
        // The application window outlives each test, and the tests hide it and change its style,
        // so both are put back to a known state here.
        ShowWindow(application, SW_SHOWNORMAL);
        SetWindowLongA(application, GWL_EXSTYLE, 0);
        SetIconPicture(picture, QIcon(QPixmap(16, 16)));
    }
    // The hook captures this fixture, so it must go before the fixture does. The component is
    // destroyed later, and an icon still active then no longer reports to the recorder.
    void TearDown() override { SetShellNotifyHook(nullptr); }

    // The hidden window the shell was told to report to.
    HWND IconWindow() const { return calls.empty() ? 0 : calls.front().data.hWnd; }
    void Click(UINT mouseMessage) {
        // Mimics the shell's report: the callback message the icon was added with (WM_USER + 1 =
        // 1025), the icon's id 0, and the mouse message as the last argument. Posting only queues
        // it, hence the processEvents call.
        PostMessageA(IconWindow(), WM_USER + 1, 0, mouseMessage);
        QCoreApplication::processEvents();
    }

    PrivateRuntimeFolder runtime;
    const HWND application = Application->Handle();
    std::vector<ShellCall> calls;
    TIcon picture;
    TAppInfo component{nullptr};
};

TEST_F(TryIconTest, SwitchingOnAddsTheStoredPictureAndTooltipAndHidesTheTaskbarButton) {
    component.SetTryIcon(&picture);
    component.SetTryIconToolTip("Tip");
    EXPECT_TRUE(calls.empty()) << "an inactive icon calls no shell function";

    component.SetTryIconActive(true);
    ASSERT_EQ(calls.size(), 1u);
    const NOTIFYICONDATAA& added = calls[0].data;
    EXPECT_EQ(calls[0].message, NIM_ADD);
    EXPECT_EQ(added.cbSize, 88u);
    EXPECT_TRUE(IsWindow(added.hWnd));
    EXPECT_EQ(added.uID, 0u);
    EXPECT_EQ(added.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    EXPECT_EQ(added.uCallbackMessage, 1025u);
    EXPECT_EQ(added.hIcon, component.TryIcon()->Handle());
    EXPECT_NE(added.hIcon, nullptr);
    EXPECT_EQ(calls[0].Tip(), "Tip");
    EXPECT_TRUE(component.HideFromTaskBar());
    EXPECT_EQ(GetWindowLongA(application, GWL_EXSTYLE), WS_EX_TOOLWINDOW);

    QCoreApplication::processEvents();
    EXPECT_EQ(calls.size(), 1u) << "a tooltip known at the add needs no refresh";
}

// The tooltip is cut, not refused: 63 and 200 characters both give 62. Each assignment makes one
// call, even the first, which sets the empty text the component already has. The event loop is not
// run, so the refresh still waiting from the add does not disturb the counts.
TEST_F(TryIconTest, TheTooltipKeepsAtMost62Characters) {
    component.SetTryIconActive(true);
    for (const size_t length : {0u, 61u, 62u, 63u, 200u}) {
        calls.clear();
        component.SetTryIconToolTip(std::string(length, 'x'));
        const std::string expected(std::min<size_t>(length, 62), 'x');
        EXPECT_EQ(component.TryIconToolTip(), expected);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].message, NIM_MODIFY);
        EXPECT_EQ(calls[0].Tip(), expected);
    }
}

TEST_F(TryIconTest, AssigningTheHeldIconDoesNothingAndAnotherCopiesItsPicture) {
    component.SetTryIconActive(true);
    calls.clear();
    component.SetTryIcon(component.TryIcon());
    EXPECT_TRUE(calls.empty());

    component.SetTryIcon(&picture);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, NIM_MODIFY);
    EXPECT_NE(component.TryIcon(), &picture) << "the component keeps its own icon object";
    EXPECT_EQ(calls[0].data.hIcon, component.TryIcon()->Handle());
    // Equal cache keys show that the two separate icon objects hold the same picture.
    EXPECT_EQ(IconPicture(*component.TryIcon()).cacheKey(), IconPicture(picture).cacheKey());
}

// Adding with an empty tooltip queues a refresh, so the second record appears only once events are
// processed.
TEST_F(TryIconTest, AnEmptyTooltipAtTheAddIsAppliedAgainOnceTheEventLoopRuns) {
    component.SetTryIconActive(true);
    ASSERT_EQ(calls.size(), 1u);
    QCoreApplication::processEvents();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].message, NIM_MODIFY);
}

TEST_F(TryIconTest, ADescriptionThatSwitchesTheIconOnDefersItsTooltip) {
    QTemporaryDir folder;
    const QString iconPath = folder.filePath("icon.png");
    ASSERT_TRUE(QPixmap(16, 16).save(iconPath));
    // Properties are applied in the order written here: the icon is added bare, then the picture
    // and the tooltip each bring a modify call. Changing the order of the keys would change the
    // expected records.
    DescribedForm form(R"([{"name": "Tray", "class": "TAppInfo", "properties": {
        "TryIconActive": true, "TryIcon": ")" +
                       iconPath.toStdString() + R"(", "TryIconToolTip": "Tip",
        "HideFromTaskBar": false}}])");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].message, NIM_ADD);
    EXPECT_EQ(calls[0].data.hIcon, nullptr);
    EXPECT_EQ(calls[0].Tip(), "");
    EXPECT_EQ(calls[1].message, NIM_MODIFY);
    EXPECT_EQ(calls[1].data.hIcon, form.Component("Tray").TryIcon()->Handle());
    EXPECT_NE(calls[1].data.hIcon, nullptr);
    EXPECT_EQ(calls[2].message, NIM_MODIFY);
    EXPECT_EQ(calls[2].Tip(), "Tip");
    EXPECT_EQ(GetWindowLongA(application, GWL_EXSTYLE), WS_EX_CONTROLPARENT)
        << "HideFromTaskBar is read last and has the final say";

    QCoreApplication::processEvents();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[3].message, NIM_MODIFY);
    // The refresh was queued while the tooltip was still empty but reads it when it runs, so it
    // sends the text set in the meantime.
    EXPECT_EQ(calls[3].Tip(), "Tip");
}

TEST_F(TryIconTest, AnIconFileThatCannotBeReadLeavesThePictureEmpty) {
    QTemporaryDir folder;
    const std::string missing = folder.filePath("missing.png").toStdString();
    DescribedForm form(R"([{"name": "Tray", "class": "TAppInfo", "properties": {
        "TryIconActive": true, "TryIcon": ")" +
                       missing + R"(", "TryIconToolTip": "Tip", "HideFromTaskBar": true}}])");
    EXPECT_TRUE(form.Component("Tray").TryIcon()->Empty());
    ASSERT_FALSE(calls.empty());
    for (const ShellCall& call : calls)
        EXPECT_EQ(call.data.hIcon, nullptr) << "an empty picture has no handle";
}

TEST_F(TryIconTest, ALeftClickShowsTheApplicationWindowWithOrWithoutAHandler) {
    component.SetTryIconActive(true);
    // Hidden before each click, so that a visible window afterwards can only come from that click.
    ShowWindow(application, SW_HIDE);
    Click(WM_LBUTTONUP);
    EXPECT_TRUE(IsWindowVisible(application));

    std::vector<TObject*> senders;
    component.TryIconOnClick = [&](TObject* sender) {
        senders.push_back(sender);
        EXPECT_FALSE(IsWindowVisible(application)) << "the handler runs first";
    };
    ShowWindow(application, SW_HIDE);
    Click(WM_LBUTTONUP);
    EXPECT_EQ(senders, std::vector<TObject*>{&component});
    EXPECT_TRUE(IsWindowVisible(application));
}

TEST_F(TryIconTest, ARightClickReportsTheCursorPositionOnlyToAHandler) {
    component.SetTryIconActive(true);
    ShowWindow(application, SW_HIDE);
    Click(WM_RBUTTONUP);
    EXPECT_FALSE(IsWindowVisible(application)) << "without a handler nothing happens";

    // The -1 values show up in the checks below if the handler is not called at all.
    int calledWith[3] = {-1, -1, -1};
    component.TryIconOnRightClick = [&](TObject* sender, TMouseButton button, TShiftState shift,
                                        int x, int y) {
        EXPECT_EQ(sender, &component);
        EXPECT_EQ(button, TMouseButton::mbRight);
        calledWith[0] = static_cast<int>(shift);
        calledWith[1] = x;
        calledWith[2] = y;
    };
    QCursor::setPos(321, 123);
    // The position is read back because the platform need not place the cursor exactly where it
    // was asked to.
    const QPoint cursor = QCursor::pos();
    Click(WM_RBUTTONUP);
    EXPECT_EQ(calledWith[0], 0);
    EXPECT_EQ(calledWith[1], cursor.x());
    EXPECT_EQ(calledWith[2], cursor.y());
}

TEST_F(TryIconTest, OtherMouseMessagesDoNothingAndActivationHidesTheApplicationWindow) {
    int clicks = 0;
    component.TryIconOnClick = [&](TObject*) { ++clicks; };
    component.TryIconOnRightClick = [&](TObject*, TMouseButton, TShiftState, int, int) {
        ++clicks;
    };
    component.SetTryIconActive(true);
    ShowWindow(application, SW_HIDE);
    // These are the mouse move, left press, left double click and right press. The component acts
    // on the button releases, 514 and 517, so one click is not counted twice.
    for (const UINT other : {512u, 513u, 515u, 516u})
        Click(other);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(IsWindowVisible(application));

    ShowWindow(application, SW_SHOWNORMAL);
    // The activation message goes straight to the window procedure, so its result can be checked
    // without running the event loop.
    EXPECT_EQ(DeliverMessage(IconWindow(), WM_ACTIVATEAPP, 0, 0), 0);
    EXPECT_FALSE(IsWindowVisible(application));
}

TEST_F(TryIconTest, SwitchingOffRemovesTheIconAndRestoresTheTaskbarButtonStyle) {
    component.SetTryIconActive(true);
    // Saved before the records are cleared, as the checks below need the handle of a window that
    // no longer exists.
    const HWND window = IconWindow();
    calls.clear();
    component.SetTryIconActive(false);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, NIM_DELETE);
    EXPECT_EQ(calls[0].data.hWnd, window);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(component.HideFromTaskBar());
    // Switching off sets a fixed style and does not bring back the earlier one, which SetUp had
    // made 0.
    EXPECT_EQ(GetWindowLongA(application, GWL_EXSTYLE), WS_EX_CONTROLPARENT);
}

// 0x4242 is a marker the component would not write itself, so any style change made by a setter
// would replace it.
TEST_F(TryIconTest, AWriterGivenTheValueItHasTouchesNothing) {
    SetWindowLongA(application, GWL_EXSTYLE, 0x4242);
    component.SetHideFromTaskBar(false);
    component.SetTryIconActive(false);
    EXPECT_EQ(GetWindowLongA(application, GWL_EXSTYLE), 0x4242);
    EXPECT_TRUE(calls.empty());

    component.SetTryIconActive(true);
    SetWindowLongA(application, GWL_EXSTYLE, 0x4242);
    calls.clear();
    component.SetTryIconActive(true);
    // Activation has already set HideFromTaskBar, so this too assigns the value it has.
    component.SetHideFromTaskBar(true);
    EXPECT_EQ(GetWindowLongA(application, GWL_EXSTYLE), 0x4242);
    EXPECT_TRUE(calls.empty());
}

TEST_F(TryIconTest, DestructionWhileActiveRemovesTheIconAndItsWindowButKeepsTheStyle) {
    auto active = std::make_unique<TAppInfo>(nullptr);
    active->SetTryIconActive(true);
    const HWND window = IconWindow();
    calls.clear();
    active.reset();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, NIM_DELETE);
    EXPECT_EQ(calls[0].data.hWnd, window);
    EXPECT_FALSE(IsWindow(window));
    // Unlike switching off, destruction leaves the tool window style on the application window.
    EXPECT_EQ(GetWindowLongA(application, GWL_EXSTYLE), WS_EX_TOOLWINDOW);
    QCoreApplication::processEvents(); // the pending tooltip refresh finds no window
    EXPECT_EQ(calls.size(), 1u);
}

// In design mode the active flag can be read back, but no shell call, hidden window or style
// change follows from it.
TEST_F(TryIconTest, InDesignModeTheWritersOnlyStore) {
    component.SetDesigning(true);
    SetWindowLongA(application, GWL_EXSTYLE, 0x4242);
    component.SetTryIconActive(true);
    component.SetTryIconToolTip("Tip");
    component.SetHideFromTaskBar(false);
    EXPECT_TRUE(component.TryIconActive());
    EXPECT_TRUE(calls.empty());
    // The hidden window has an empty title, so a search by that title would find it if it had been
    // created.
    EXPECT_EQ(FindWindowA(nullptr, ""), 0) << "no hidden window";
    EXPECT_EQ(GetWindowLongA(application, GWL_EXSTYLE), 0x4242);
}

// The offscreen platform has no tray: the shell's calls fail, as a shell without one would.
TEST(TryIconWithoutTray, TheShellCallsFailAndNothingBreaks) {
    // No hook is set in this test, so the calls reach the platform's own shell function.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    PrivateRuntimeFolder runtime;
    auto component = std::make_unique<TAppInfo>(nullptr);
    component->SetTryIconActive(true);
    component->SetTryIconToolTip("Tip");
    // A refused add does not switch the property back: the component stays active without a
    // visible icon.
    EXPECT_TRUE(component->TryIconActive());
    QCoreApplication::processEvents();
    NOTIFYICONDATAA data{};
    data.hWnd = FindWindowA(nullptr, "");
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &data));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));
    component.reset();
    // Destroying an active component leaves its style behind, so the shared application window is
    // reset by hand for the tests that follow.
    SetWindowLongA(Application->Handle(), GWL_EXSTYLE, 0);
}

} // namespace
