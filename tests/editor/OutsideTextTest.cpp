// Texts from outside (file names, paths, the search text) are never read as markup: a file named
// <b>x.bin shows as written in the status panel and in message boxes and questions. A control
// character in a name shows as an escape, and a path too long for its place is shortened in the
// middle, whole in the tooltip and for screen readers.
#include "platform/qt/Widgets.h"
#include "tests/support/EditingFixture.h"
#include "tests/support/QtPrinters.h"

#include "platform/StatusBar.h"
#include "platform/qt/QtModalHost.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace {

struct ShownBox {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    int width = 0;
    QString toolTip;
    QString spoken; // the text's name to a screen reader
    QString informative;
};

// Answers the box that the next modal loop shows, after noting how it shows its text.
void AnswerNextBox(ShownBox& shown) {
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown.format = box->textFormat();
        shown.text = box->text();
        shown.width = box->frameGeometry().width();
        shown.informative = box->informativeText();
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        shown.toolTip = label->toolTip();
        shown.spoken = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        box->done(QMessageBox::Cancel);
    });
}

// A path of about 4000 bytes in folders of 250-byte names, ending in name.
std::string LongPath(const std::string& root, const std::string& name) {
    std::string path = root;
    for (char c = 'a'; path.size() < 3700; ++c)
        path += "/" + std::string(250, c);
    return path + "/" + name;
}

} // namespace

using OutsideText = EditingFixture;

TEST_F(OutsideText, FileNameShowsAsWrittenInTheStatusPanel) {
    Open(MakeFile("<b>x.bin", "AB"));
    auto* panel = WidgetOf(form->st1)->Panels().value(0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->textFormat(), Qt::PlainText);
    EXPECT_EQ(Panel(0), "File : " + dir.File("<b>x.bin"));
    // Read as markup, the tag would take no room and the rest would be bold.
    EXPECT_GE(panel->sizeHint().width(), panel->fontMetrics().horizontalAdvance(panel->text()));
}

TEST(OutsideTextBoxes, MessagesAndQuestionsShowTheirTextAsWritten) {
    QtModalHost host;
    ShownBox message, question, yesNo;
    AnswerNextBox(message);
    host.ShowMessage("Orlimo", "Cannot open file /tmp/<b>x.bin");
    AnswerNextBox(question);
    host.AskYesNoCancel("Orlimo", "Save changes to <i>y</i>.bin?");
    AnswerNextBox(yesNo);
    host.AskYesNo("Orlimo", "<b>z.bin</b> changed on disk. Reload it?", TModalResult::mrYes);
    EXPECT_EQ(message.format, Qt::PlainText);
    EXPECT_EQ(message.text, "Cannot open file /tmp/<b>x.bin");
    EXPECT_EQ(question.format, Qt::PlainText);
    EXPECT_EQ(question.text, "Save changes to <i>y</i>.bin?");
    EXPECT_EQ(yesNo.format, Qt::PlainText);
}

TEST_F(OutsideText, ALongPathIsShortenedInTheMiddleOfThePanel) {
    const std::string path = LongPath(dir.Path(), "end.bin");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "abc";
    Open(path);
    ASSERT_TRUE(host.messages.empty());
    const QString whole = QString::fromStdString("File : " + path);
    EXPECT_EQ(Panel(0), whole.toStdString());
    auto* panel = WidgetOf(form->st1)->Panels().value(0);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->text().startsWith("File : /"));
    EXPECT_TRUE(panel->text().endsWith("/end.bin"));
    EXPECT_TRUE(panel->text().contains(QChar(0x2026)));
    EXPECT_LE(panel->sizeHint().width(), form->st1->PanelWidth(0));
    // The tooltip's second line says how the file is held.
    EXPECT_EQ(panel->toolTip(), whole + "\nHeld in memory");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name), whole);
    Open(MakeFile("short.bin", "x")); // a text that fits shows whole and needs no repeating
    EXPECT_EQ(panel->text().toStdString(), "File : " + dir.File("short.bin"));
    EXPECT_EQ(panel->toolTip(), "Held in memory");
}

TEST_F(OutsideText, AControlCharacterInANameShowsAsAnEscapeInQuestions) {
    Open(MakeFile("a\nb\x1B.bin", "abc"));
    TypeInto(1, 1, "7A");
    Select(2, 1);
    host.questionReplies.push_back(TModalResult::mrCancel);
    Open(MakeFile("other.bin", "xyz"));
    EXPECT_EQ(host.questions,
              std::vector<std::string>{"Save changes to " + dir.Path() + "/a\\nb\\x1B.bin?"});
}

// The designed text reads first; the system's reason is the box's informative text below it.
TEST(OutsideTextBoxes, AMessageWithAReasonKeepsTheDesignedTextFirst) {
    QtModalHost host;
    ShownBox message;
    AnswerNextBox(message);
    host.ShowMessageWithReason("Orlimo", "Cannot open file /tmp/x.bin", "Permission denied");
    EXPECT_EQ(message.text, "Cannot open file /tmp/x.bin");
    EXPECT_EQ(message.informative, "Permission denied");
}

TEST(OutsideTextBoxes, ALongPathIsShortenedInTheMiddleOfTheBox) {
    QtModalHost host;
    const QString path = QString::fromStdString(LongPath("/tmp", "end.bin"));
    const QString text = "Cannot open file " + path;
    ShownBox message, question;
    AnswerNextBox(message);
    host.ShowMessage("Orlimo", text.toStdString());
    AnswerNextBox(question);
    host.AskYesNoCancel("Orlimo", ("Save changes to " + path + "?").toStdString());
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    for (const ShownBox* box : {&message, &question}) {
        EXPECT_LE(box->width, screenWidth);
        EXPECT_TRUE(box->text.contains(QChar(0x2026)));
        EXPECT_EQ(box->toolTip, box->spoken);
    }
    EXPECT_TRUE(message.text.startsWith("Cannot open file /tmp/"));
    EXPECT_TRUE(message.text.endsWith("/end.bin"));
    EXPECT_EQ(message.toolTip, text);
    EXPECT_TRUE(question.text.endsWith("/end.bin?"));
}
