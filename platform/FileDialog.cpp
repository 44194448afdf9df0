/*
 * Asks the modal host for a path to open or save; a cancelled dialog leaves the earlier path in
 * place.
 */
#include "platform/FileDialog.h"

#include "platform/ModalHost.h"

bool TFileDialog::Execute() {
    const auto chosen =
        save_ ? ModalHost().ChooseSaveFile(fileName_) : ModalHost().ChooseOpenFile(fileName_);
    if (!chosen)
        return false;
    fileName_ = *chosen;
    return true;
}

void TFileDialog::Loaded() {
    if (!Designing())
        ModalHost().PrepareFileDialog(save_);
}
