// The tests' entry: real widgets on Qt's offscreen platform, so no display is needed.
#include "platform/Application.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <gtest/gtest.h>

// The sanitizers' settings travel with the test programs, so test discovery gets them too.
// NOLINTBEGIN(bugprone-reserved-identifier): the sanitizers look for these names.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:allocator_may_return_null=1";
}
extern "C" const char* __lsan_default_options() {
    return "suppressions=" ORLIMO_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
// NOLINTEND(bugprone-reserved-identifier)

int main(int argc, char* argv[]) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_FONT_DPI", "96", 1);
    // The journals of unsaved changes that the tests make stay with the test run.
    QTemporaryDir state;
    setenv("XDG_STATE_HOME", state.path().toLocal8Bit().constData(), 1);
    // So are the choices they make, kept as settings.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    Application->Initialize();
    Application->SetTitle("Orlimo");
    return RUN_ALL_TESTS();
}
