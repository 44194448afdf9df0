// Texts from outside (file names, paths, the search text) are never read as markup: a file named
// <b>x.bin shows as written in the status panel and in message boxes and questions.
#include "tests/support/EditorFixture.h"
#include "tests/support/QtPrinters.h"

#include "platform/StatusBar.h"
#include "platform/qt/QtModalHost.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace {

struct ShownBox {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
};

// Answers the box that the next modal loop shows, after noting how it shows its text.
void AnswerNextBox(ShownBox& shown) {
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown.format = box->textFormat();
        shown.text = box->text();
        box->done(QMessageBox::Cancel);
    });
}

} // namespace

using OutsideText = EditorFixture;

TEST_F(OutsideText, FileNameShowsAsWrittenInTheStatusPanel) {
    Open(MakeFile("<b>x.bin", "AB"));
    auto* panel = form->st1->findChildren<QLabel*>().value(0);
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
