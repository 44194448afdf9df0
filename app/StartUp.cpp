/*
 * Prepares the command line's paths and puts start-up work off until the event loop runs. Each
 * deferred step is a zero-delay timer tied to a window or to the application object, so Qt drops
 * it if that object is destroyed first.
 */
#include "app/StartUp.h"
#include "platform/qt/FormWindow.h"

#include "diffview/CompareForm.h"
#include "editor/Form1.h"
#include "platform/Application.h"
#include "platform/ModalHost.h"
#include "storage/SafeSave.h"

#include <QCoreApplication>

#include <QTimer>

#include <filesystem>

TFilePath PathFromCommandLine(const std::string& word) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(word, error);
    // The working folder may be unreadable; the word is then used as given.
    if (error)
        return TFilePath::FromNative(word);
    // Normalizing works on the text alone: "/a/b/../c" becomes "/a/c" without following links.
    return TFilePath::FromNative(absolute.lexically_normal().native());
}

void OpenAtStart(TForm1& editor, const TFilePath& path) {
    // The path is captured by value because the caller's temporary is gone when the timer fires.
    QTimer::singleShot(0, &WindowOf(editor),
                       [&editor, path] { Application->Dispatch([&] { editor.OpenPath(path); }); });
}

void CompareAtStart(TCompareForm& window, const TFilePath& path) {
    QTimer::singleShot(0, &WindowOf(window), [&window, path] {
        Application->Dispatch([&] { window.CompareWith(path); });
    });
}

void RecoverAtStart(TForm1& editor) {
    QTimer::singleShot(0, &WindowOf(editor), [&editor] {
        Application->Dispatch([&] { editor.OfferRecoveryAtStart(); });
    });
}

void TellOfInterruptedSaves() {
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        for (const std::string& notice : RecoverInterruptedSaves())
            ShowMessage(notice);
    });
}
