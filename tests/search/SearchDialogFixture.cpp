/*
 * Drives the search dialog against a main window through the menu actions and input events a user
 * would cause. The bytes to search are written to a temporary file, whose path the scripted host
 * gives as its answer to File > Open. Showing the dialog runs the test's script from the host's
 * modal hook, so Find and Enter belong inside such a script.
 */
#include "tests/search/SearchDialogFixture.h"
#include "document/Document.h"
#include "platform/qt/MenuWidgets.h"
#include "platform/qt/Widgets.h"

#include "platform/Button.h"
#include "platform/Edit.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"

#include <QAction>
#include <QFile>
#include <QTest>

std::string ImageWith(size_t length, const std::vector<std::pair<size_t, std::string>>& texts) {
    std::string image(length, '.');
    for (const auto& [offset, text] : texts)
        image.replace(offset, text.size(), text);
    // A text that runs over the end makes the image longer, and this cuts it back: "needle" at 597
    // of 600 bytes leaves only "nee".
    image.resize(length);
    return image;
}

SearchDialog::SearchDialog()
    : editor(std::make_unique<TForm1>(nullptr)), dialog(std::make_unique<TForm2>(nullptr)) {
    dialog->Attach(*editor);
}

SearchDialog::~SearchDialog() {
    dialog.reset();
    editor.reset();
}

void SearchDialog::Open(const std::string& bytes) {
    const QString path = folder.filePath("image.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();
    // The reply has to be queued before the action runs, as the action asks for it.
    host.openReplies.push_back(path.toStdString());
    ItemAction(*editor->Open1).trigger();
    ASSERT_EQ(editor->Session().Doc().Size(), static_cast<int64_t>(bytes.size()));
}

void SearchDialog::WhileShown(const std::function<void()>& script) {
    bool shown = false;
    host.onModal = [&](TForm& form) {
        shown = &form == dialog.get() && WindowOf(*dialog).isVisible();
        script();
    };
    ItemAction(*editor->Search1).trigger();
    // The hook refers to this call's locals, so it must not outlive the call.
    host.onModal = nullptr;
    EXPECT_TRUE(shown) << "Edit > Search did not show the dialog";
}

void SearchDialog::Find(const std::string& typed) {
    dialog->s1->SetText(typed);
    QTest::mouseClick(WidgetOf(dialog->Button1), Qt::LeftButton);
}

void SearchDialog::TypeAndPressEnter(const std::string& typed) {
    WidgetOf(dialog->s1)->clear();
    QTest::keyClicks(WidgetOf(dialog->s1), QString::fromLatin1(typed.c_str()));
    QTest::keyClick(WidgetOf(dialog->s1), Qt::Key_Return);
}

std::string SearchDialog::FirstByteCell() const {
    return editor->Grid->Cell(1, 1);
}

std::string SearchDialog::PositionPanel() const {
    return editor->st1->PanelText(2);
}
