#include "platform/qt/QtModalHost.h"
#include "platform/qt/FormWindow.h"

#include "platform/Form.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/DesktopFileChooser.h"
#include "platform/qt/FileDialogChoice.h"
#include "platform/qt/KeptFileDialogs.h"
#include "platform/qt/NameChooser.h"
#include "platform/qt/QtFilePath.h"

#include <QApplication>
#include <QEventLoop>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace {

QWidget* ActiveParent() {
    return QApplication::activeWindow();
}

// The width a message box's words may take: what Qt's box allows before it stops wrapping.
int WordRoom(const QWidget* box) {
    const QScreen* screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    return std::min(screenWidth / 2, 500);
}

// Each word (a run without blanks) wider than room, shortened in its middle.
QString ElideWords(const QString& text, const QFontMetrics& metrics, int room) {
    QString shown;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        const bool blank = text[start].isSpace();
        while (end < text.size() && text[end].isSpace() == blank)
            ++end;
        const QString run = text.mid(start, end - start);
        shown += !blank && metrics.horizontalAdvance(run) > room
                     ? metrics.elidedText(run, Qt::ElideMiddle, room)
                     : run;
        start = end;
    }
    return shown;
}

// A word too wide for the box (a long path: it cannot wrap) is shortened in its middle, so the box
// stays on the screen with both ends of the path in view; the whole text is the label's tooltip
// and what a screen reader reads.
void SetBoxText(QMessageBox& box, const QString& text) {
    box.setTextFormat(Qt::PlainText); // a file name such as <b>x.bin shows as written
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    const QString shown =
        ElideWords(text, label ? label->fontMetrics() : box.fontMetrics(), WordRoom(&box));
    box.setText(shown);
    if (label && shown != text) {
        label->setToolTip(text);
        label->setAccessibleName(text);
    }
}

// Whether widget is dialog or lies within it, in a window of its own (a popup) or not.
bool Within(const QWidget* widget, const QWidget& dialog) {
    for (; widget; widget = widget->parentWidget())
        if (widget == &dialog)
            return true;
    return false;
}

std::optional<TFilePath> Choose(FileDialogKind kind, const TFilePath& initial) {
    if (ChosenFileDialog() == FileDialogChoice::Desktop) {
        const DesktopAnswer answer = ChooseOnDesktop(kind, initial, ActiveParent());
        if (answer.answered)
            return answer.chosen;
    }
    FileChooser& dialog = KeptFileDialog(kind);
    // Over the window it is asked from; a dialog built ahead may not have known it. Never under
    // a window of its own, which would make it its own ancestor.
    if (QWidget* parent = ActiveParent(); parent && parent->windowType() != Qt::Popup &&
                                          !Within(parent, dialog) &&
                                          dialog.parentWidget() != parent)
        dialog.setParent(parent, dialog.windowFlags());
    dialog.Offer(initial);
    BeforeShowing(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    AfterShowing(dialog);
    if (!accepted)
        return std::nullopt;
    return dialog.Chosen(initial);
}

} // namespace

void QtModalHost::ShowMessage(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, AnsiToQString(caption), QString(), QMessageBox::Ok,
                    ActiveParent());
    SetBoxText(box, AnsiToQString(text));
    box.exec();
}

void QtModalHost::ShowMessageWithReason(const std::string& caption, const std::string& text,
                                        const std::string& reason) {
    QMessageBox box(QMessageBox::NoIcon, AnsiToQString(caption), QString(), QMessageBox::Ok,
                    ActiveParent());
    SetBoxText(box, AnsiToQString(text));
    box.setInformativeText(AnsiToQString(reason));
    if (auto* label = box.findChild<QLabel*>("qt_msgbox_informativelabel"))
        label->setTextFormat(Qt::PlainText);
    box.exec();
}

TModalResult QtModalHost::AskYesNoCancel(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::Question, AnsiToQString(caption), QString(),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, ActiveParent());
    box.setDefaultButton(QMessageBox::Yes);
    SetBoxText(box, AnsiToQString(text));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TModalResult::mrYes;
    case QMessageBox::No:
        return TModalResult::mrNo;
    default:
        return TModalResult::mrCancel;
    }
}

TModalResult QtModalHost::AskYesNo(const std::string& caption, const std::string& text,
                                   TModalResult defaultAnswer) {
    QMessageBox box(QMessageBox::Question, AnsiToQString(caption), QString(),
                    QMessageBox::Yes | QMessageBox::No, ActiveParent());
    box.setDefaultButton(defaultAnswer == TModalResult::mrYes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    SetBoxText(box, AnsiToQString(text));
    return box.exec() == QMessageBox::Yes ? TModalResult::mrYes : TModalResult::mrNo;
}

std::optional<TFilePath> QtModalHost::ChooseOpenFile(const TFilePath& initial) {
    return Choose(FileDialogKind::Open, initial);
}

std::optional<TFilePath> QtModalHost::ChooseSaveFile(const TFilePath& initial) {
    return Choose(FileDialogKind::Save, initial);
}

void QtModalHost::PrepareFileDialog(bool save) {
    if (ChosenFileDialog() == FileDialogChoice::Desktop)
        ProbeDesktopChooser();
    ::PrepareFileDialog(save ? FileDialogKind::Save : FileDialogKind::Open);
}

std::optional<std::string> QtModalHost::InputQuery(const std::string& caption,
                                                   const std::string& prompt,
                                                   const std::string& value) {
    QInputDialog dialog(ActiveParent());
    dialog.setWindowTitle(AnsiToQString(caption));
    dialog.setLabelText(AnsiToQString(prompt));
    dialog.setTextValue(AnsiToQString(value));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return QStringToAnsi(dialog.textValue());
}

std::optional<std::string> QtModalHost::ChooseName(const std::string& caption,
                                                   const std::vector<std::string>& names,
                                                   const std::string& current) {
    return ChooseNameIn(ActiveParent(), caption, names, current);
}

void QtModalHost::RunModal(TForm& shown) {
    QEventLoop loop;
    FormWindow& form = WindowOf(shown);
    form.setWindowModality(Qt::ApplicationModal);
    const auto connection = QObject::connect(&form, &FormWindow::Hidden, &loop, &QEventLoop::quit);
    form.show();
    form.raise();
    form.activateWindow();
    if (form.isVisible())
        loop.exec(QEventLoop::DialogExec);
    QObject::disconnect(connection);
    form.setWindowModality(Qt::NonModal);
}
