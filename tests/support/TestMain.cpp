// The tests' entry: real widgets on Qt's offscreen platform, so no display is needed.
#include "platform/Application.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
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

namespace {
// The offscreen platform's one screen, in device pixels: by default room for every window at every
// scale the suite runs; ORLIMO_TEST_SCREEN ("1600x1000") names a smaller one.
void UseOffscreenScreen(const QTemporaryDir& folder) {
    const char* asked = std::getenv("ORLIMO_TEST_SCREEN");
    const QList<QByteArray> sides = QByteArray(asked && *asked ? asked : "2560x1600").split('x');
    const int width = sides.value(0).toInt();
    const int height = sides.value(1).toInt();
    const QString path = folder.filePath("screen.json");
    QFile config(path);
    if (width <= 0 || height <= 0 || !config.open(QIODevice::WriteOnly)) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return;
    }
    config.write(QString(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": %1, )"
                         R"("height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                     .arg(width)
                     .arg(height)
                     .toUtf8());
    config.close();
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toLocal8Bit().constData(), 1);
}
} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir screen;
    UseOffscreenScreen(screen);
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
