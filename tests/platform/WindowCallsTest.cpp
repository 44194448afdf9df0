/*
 * Exercises Win32-style window calls on the shared application window and on message windows whose
 * callback is given to AllocateHWnd. The fixture first puts the application window into a known
 * title, visibility and extended style, because tests change all three. PostMessageA only queues,
 * so the callback runs once Qt events are processed, whereas DeliverMessage has run it by the time
 * it returns.
 */
#include "platform/Application.h"
#include "platform/win/MessageWindow.h"
#include "platform/win/Windows.h"
#include "tests/support/PrivateRuntimeFolder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <vector>

namespace {

class WindowCallsTest : public testing::Test {
protected:
    void SetUp() override {
        Application->SetTitle("Window calls");
        ShowWindow(Application->Handle(), SW_SHOWNORMAL);
        SetWindowLongA(Application->Handle(), GWL_EXSTYLE, 0);
    }
    void TearDown() override { Application->SetTitle("Orlimo"); }

    PrivateRuntimeFolder runtime;
};

TEST_F(WindowCallsTest, TheApplicationWindowCarriesTheTitle) {
    const HWND application = Application->Handle();
    EXPECT_EQ(FindWindowA(nullptr, "Window calls"), application);
    EXPECT_EQ(FindWindowA("TApplication", "Window calls"), 0);
    Application->SetTitle("destroy me");
    EXPECT_EQ(FindWindowA(nullptr, "Window calls"), 0);
    EXPECT_EQ(FindWindowA(nullptr, "destroy me"), application);
    EXPECT_TRUE(IsWindow(application));
    EXPECT_FALSE(IsIconic(application));
}

TEST_F(WindowCallsTest, ShowWindowAndTheExtendedStyleAreKept) {
    const HWND application = Application->Handle();
    // The result tells whether the window was visible before the call: SetUp showed it, so hiding
    // yields true and the next show yields false.
    EXPECT_TRUE(ShowWindow(application, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(application));
    EXPECT_FALSE(ShowWindow(application, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(application));

    // Each set returns the value it replaces, so the 0 expected here is the one SetUp stored.
    EXPECT_EQ(SetWindowLongA(application, GWL_EXSTYLE, WS_EX_TOOLWINDOW), 0);
    EXPECT_EQ(GetWindowLongA(application, GWL_EXSTYLE), WS_EX_TOOLWINDOW);
    EXPECT_EQ(SetWindowLongA(application, GWL_EXSTYLE, WS_EX_CONTROLPARENT), WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetWindowLongA(application, GWL_EXSTYLE), WS_EX_CONTROLPARENT);
}

TEST_F(WindowCallsTest, PostedMessagesArriveWhenTheEventLoopRunsAndDieWithTheirWindow) {
    std::vector<UINT> received;
    const HWND window = AllocateHWnd([&](TMessage& message) {
        received.push_back(message.Msg);
        EXPECT_EQ(message.WParam, 7u);
        EXPECT_EQ(message.LParam, 9);
    });
    EXPECT_EQ(FindWindowA(nullptr, ""), window);
    EXPECT_TRUE(PostMessageA(window, WM_USER + 2, 7, 9));
    EXPECT_TRUE(received.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(received, std::vector<UINT>{WM_USER + 2});

    // The post succeeds, but the window goes before events are processed, so the count stays at 1.
    EXPECT_TRUE(PostMessageA(window, WM_USER + 2, 7, 9));
    DeallocateHWnd(window);
    QCoreApplication::processEvents();
    EXPECT_EQ(received.size(), 1u);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessageA(window, WM_USER + 2, 7, 9));
}

TEST_F(WindowCallsTest, AWindowMayDestroyItselfWhileHandlingAMessage) {
    HWND window = 0;
    int handled = 0;
    // The callback captures window by reference because the handle is assigned only after
    // AllocateHWnd returns.
    window = AllocateHWnd([&](TMessage&) {
        ++handled;
        DeallocateHWnd(window);
    });
    EXPECT_EQ(DeliverMessage(window, WM_USER, 0, 0), 0);
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(IsWindow(window));
}

} // namespace
