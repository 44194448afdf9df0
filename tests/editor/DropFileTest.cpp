// A file dropped onto the window opens as File > Open opens it, the unsaved-changes question
// first.
#include "platform/qt/FormWindow.h"
#include "platform/qt/Widgets.h"
#include "tests/support/EditingFixture.h"

#include "platform/StatusBar.h"
#include "platform/StringGrid.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// Sends made-up drag and drop events to the main window or the grid, then reads back the image,
// the file panel and what the host recorded as messages and questions. CarryFiles puts paths into
// the dragged data as file URLs; Drop plays the gesture and tells whether it was taken. Replies to
// a question must be queued before Drop, because the question comes up while it runs.
class DropFile : public EditingFixture {
protected:
    // Drags data over target and, when the window takes it, drops it there.
    bool Drop(QWidget* target, const QMimeData& data) {
        const QPoint at(target->width() / 2, target->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // Qt hands a drop to the widget that accepted the enter event, so a refused drag ends
        // here, as it would on a desktop.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QApplication::processEvents();
        return drop.isAccepted();
    }
    static void CarryFiles(QMimeData& data, const std::vector<std::string>& paths) {
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(path));
        data.setUrls(urls);
    }
};

} // namespace

TEST_F(DropFile, OpensTheFileDroppedOntoTheWindowOrTheGrid) {
    // The name serves as the file's content too, so the second drop cannot pass on what the first
    // one loaded.
    const std::pair<QWidget*, std::string> drops[] = {{&WindowOf(*form), "window"},
                                                      {WidgetOf(form->Grid)->viewport(), "grid"}};
    for (const auto& [target, name] : drops) {
        const std::string path = MakeFile(name + ".bin", name);
        QMimeData data;
        CarryFiles(data, {path});
        EXPECT_TRUE(Drop(target, data)) << name;
        EXPECT_EQ(ImageBytes(), name);
        EXPECT_EQ(Panel(0), "File : " + path);
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(DropFile, OfSeveralFilesOpensTheFirst) {
    const std::string first = MakeFile("first.bin", "1");
    QMimeData data;
    CarryFiles(data, {first, MakeFile("second.bin", "2")});
    EXPECT_TRUE(Drop(&WindowOf(*form), data));
    EXPECT_EQ(Panel(0), "File : " + first);
}

TEST_F(DropFile, TakesNothingButLocalFiles) {
    QMimeData text;
    // The text reads like a path, but without a file URL it must not be opened.
    text.setText("/etc/hostname");
    EXPECT_FALSE(Drop(&WindowOf(*form), text));
    QMimeData remote;
    remote.setUrls({QUrl("https://example.com/file.bin")});
    EXPECT_FALSE(Drop(&WindowOf(*form), remote));
    EXPECT_EQ(Panel(0), "File :");
}

TEST_F(DropFile, AsksAboutUnsavedChangesFirst) {
    OpenBytes("old");
    // Hex 41 is "A", hence "Ald" below; moving to the next cell turns the typed text into the
    // byte.
    TypeInto(1, 1, "41");
    Select(2, 1);
    const std::string path = MakeFile("dropped.bin", "new");
    QMimeData data;
    CarryFiles(data, {path});
    // Cancel leaves the edited image open; No gives up the edit, and the second drop opens the
    // file.
    host.questionReplies = {TModalResult::mrCancel, TModalResult::mrNo};
    Drop(&WindowOf(*form), data);
    EXPECT_EQ(ImageBytes(), "Ald");
    Drop(&WindowOf(*form), data);
    EXPECT_EQ(ImageBytes(), "new");
    EXPECT_EQ(host.questions.size(), 2u);
}

TEST_F(DropFile, AMissingFileShowsTheOpenError) {
    const std::string path = dir.File("gone.bin");
    QMimeData data;
    CarryFiles(data, {path});
    Drop(&WindowOf(*form), data);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Cannot open file " + path});
}

TEST_F(DropFile, OpensANameThatIsNoUtf8AndRefusesANul) {
    const std::string path = MakeFile("name\xff.bin", "raw");
    MakeFile("name\xef\xbf\xbd.bin", "sibling"); // the name U+FFFD would give
    QMimeData raw;
    // Written by hand because fromStdString would turn the byte FF into U+FFFD, and the URL would
    // then name the sibling.
    raw.setData("text/uri-list",
                QUrl::fromLocalFile(QString::fromStdString(dir.File("name"))).toEncoded() +
                    "%FF.bin\r\n");
    EXPECT_TRUE(Drop(&WindowOf(*form), raw));
    EXPECT_EQ(ImageBytes(), "raw");
    QMimeData nul;
    // Through QString, path becomes the sibling's name. Were the name cut at its NUL, the sibling
    // would open and the image would no longer be "raw".
    nul.setData("text/uri-list",
                QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded() + "%00.txt\r\n");
    EXPECT_FALSE(Drop(&WindowOf(*form), nul));
    EXPECT_EQ(ImageBytes(), "raw");
    EXPECT_TRUE(host.messages.empty());
}
