#include "platform/qt/QtModalHost.h"

#include "platform/Form.h"
#include "platform/qt/CodePage.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QWidget* ActiveParent() {
    return QApplication::activeWindow();
}

// The common dialogs are Qt's own, so they behave the same on every desktop.
std::optional<std::string> Choose(QFileDialog::AcceptMode mode, const std::string& initial) {
    QFileDialog dialog(ActiveParent());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!initial.empty())
        dialog.selectFile(AnsiToQString(initial));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QStringToAnsi(dialog.selectedFiles().first());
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

std::optional<std::string> QtModalHost::ChooseOpenFile(const std::string& initial) {
    return Choose(QFileDialog::AcceptOpen, initial);
}

std::optional<std::string> QtModalHost::ChooseSaveFile(const std::string& initial) {
    return Choose(QFileDialog::AcceptSave, initial);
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
