/*
 * Asks for one of the given names in a modal dialog and returns it, or nothing when the user
 * cancels. Each change of the filter's text runs Narrow over the list, which hides rows without
 * removing them and may move the current row. The answer is read from the current row once the
 * dialog closes.
 */
#include "platform/qt/NameChooser.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Hides the names that do not hold text, and keeps a visible one current so that Enter chooses.
void Narrow(QListWidget& list, const QString& text) {
    QListWidgetItem* firstShown = nullptr;
    for (int i = 0; i < list.count(); ++i) {
        QListWidgetItem* item = list.item(i);
        const bool shown = item->text().contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !firstShown)
            firstShown = item;
    }
    // A current name still shown is kept. With Green current among Red, Green and Dark red, the
    // text "red" hides Green and makes Red current. Without a match firstShown is null, so no name
    // shown is current.
    if (!list.currentItem() || list.currentItem()->isHidden())
        list.setCurrentItem(firstShown);
}
} // namespace

std::optional<std::string> ChooseNameIn(QWidget* parent, const std::string& caption,
                                        const std::vector<std::string>& names,
                                        const std::string& current) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromStdString(caption));
    auto* filter = new QLineEdit(&dialog);
    filter->setObjectName("NameFilter");
    filter->setPlaceholderText("Filter");
    auto* list = new QListWidget(&dialog);
    list->setObjectName("NameList");
    for (const std::string& name : names) {
        list->addItem(QString::fromStdString(name));
        // The row just added is the last one. Of equal names the last becomes current; a current
        // not in names selects no row here.
        if (name == current)
            list->setCurrentRow(list->count() - 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(filter);
    layout->addWidget(list);
    layout->addWidget(buttons);
    QObject::connect(filter, &QLineEdit::textChanged, list,
                     [list](const QString& text) { Narrow(*list, text); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.resize(280, 360);
    filter->setFocus();
    // OK can be pressed while the filter hides every name, so acceptance alone does not prove a
    // choice.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem() ||
        list->currentItem()->isHidden())
        return std::nullopt;
    return list->currentItem()->text().toStdString();
}
