// The program run as a separate process, as from a terminal, for the tests that start it; the
// including test target defines ORLIMO_PROGRAM and ORLIMO_LSAN_SUPPRESSIONS.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <string>

struct ProgramRun {
    int exitCode = -1; // -1 when it crashed or did not end in time
    std::string out;
    std::string err;
};

// The program with arguments; with a display only where Qt is asked for one (offscreen).
inline ProgramRun RunProgram(const QStringList& arguments, bool display = false,
                             int timeoutMs = 20000) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    if (display)
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("LSAN_OPTIONS",
                       "suppressions=" ORLIMO_LSAN_SUPPRESSIONS ":print_suppressions=0");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(ORLIMO_PROGRAM, arguments);
    ProgramRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(timeoutMs);
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}
