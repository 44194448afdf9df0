// The common open and save dialogs, asked through the modal host.
#pragma once

#include "platform/Component.h"
#include "storage/FilePath.h"

class TFileDialog : public TComponent {
public:
    // Shows the dialog; true when the user chose a path, which FileName() then holds.
    bool Execute();
    const TFilePath& FileName() const { return fileName_; }
    // Has the dialog readied while the program is idle, so that the first Execute shows it at once.
    void Loaded() override;

protected:
    TFileDialog(TComponent* owner, bool save) : TComponent(owner), save_(save) {}

private:
    TFilePath fileName_;
    bool save_;
};

// Does not insist that the named file exists.
class TOpenDialog : public TFileDialog {
public:
    explicit TOpenDialog(TComponent* owner) : TFileDialog(owner, false) {}
};

// Does not ask before replacing an existing file; offers the path last chosen in it.
class TSaveDialog : public TFileDialog {
public:
    explicit TSaveDialog(TComponent* owner) : TFileDialog(owner, true) {}
};
