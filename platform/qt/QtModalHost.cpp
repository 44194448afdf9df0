#include "platform/qt/QtModalHost.h"

#include "platform/Form.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/DialogPath.h"
#include "platform/qt/NameOnlyIconProvider.h"
#include "platform/qt/QtFilePath.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

QWidget* ActiveParent() {
    return QApplication::activeWindow();
}

// The common dialogs are Qt's own, so they behave the same on every desktop; browsing with them
// never opens a file.
std::optional<TFilePath> Choose(QFileDialog::AcceptMode mode, const TFilePath& initial) {
    NameOnlyIconProvider icons;
    QFileDialog dialog(ActiveParent());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!initial.Empty())
        dialog.selectFile(FilePathToQString(initial));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FilePathFromDialog(dialog.selectedFiles().first(), initial);
}

} // namespace

void QtModalHost::ShowMessage(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, AnsiToQString(caption), AnsiToQString(text),
                    QMessageBox::Ok, ActiveParent());
    box.setTextFormat(Qt::PlainText); // a file name such as <b>x.bin shows as written
    box.exec();
}

TModalResult QtModalHost::AskYesNoCancel(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::Question, AnsiToQString(caption), AnsiToQString(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, ActiveParent());
    box.setDefaultButton(QMessageBox::Yes);
    box.setTextFormat(Qt::PlainText);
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
    QMessageBox box(QMessageBox::Question, AnsiToQString(caption), AnsiToQString(text),
                    QMessageBox::Yes | QMessageBox::No, ActiveParent());
    box.setDefaultButton(defaultAnswer == TModalResult::mrYes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes ? TModalResult::mrYes : TModalResult::mrNo;
}

std::optional<TFilePath> QtModalHost::ChooseOpenFile(const TFilePath& initial) {
    return Choose(QFileDialog::AcceptOpen, initial);
}

std::optional<TFilePath> QtModalHost::ChooseSaveFile(const TFilePath& initial) {
    return Choose(QFileDialog::AcceptSave, initial);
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

void QtModalHost::RunModal(TForm& form) {
    QEventLoop loop;
    form.setWindowModality(Qt::ApplicationModal);
    const auto connection = QObject::connect(&form, &TForm::Hidden, &loop, &QEventLoop::quit);
    form.show();
    form.raise();
    form.activateWindow();
    if (form.isVisible())
        loop.exec(QEventLoop::DialogExec);
    QObject::disconnect(connection);
    form.setWindowModality(Qt::NonModal);
}
