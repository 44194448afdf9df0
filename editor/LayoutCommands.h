// View > Bytes per Row and View > Group Bytes: the page's layout, kept between runs, a command
// group beside the main window.
#pragma once

#include "editor/LayoutChoice.h"
#include "platform/Form.h"

class TForm1;
struct WindowState;

class LayoutCommands {
public:
    explicit LayoutCommands(TForm1& window) : window_(window) {}

    THandlerTable Handlers();
    // The grid's columns and rows, their widths and the header row, for the page's layout.
    void LayGrid();
    // The choice of an earlier run, or the designed layout when none was kept or it is unknown.
    void Restore();
    const LayoutChoice& Chosen() const { return choice_; }

private:
    void BytesPerRowClick(TObject* Sender);
    void GroupBytesClick(TObject* Sender);
    void GridResize(TObject* Sender);
    void Choose(const LayoutChoice& choice);
    void ShowChoice(const LayoutChoice& choice);
    void ShowLayout(const PageLayout& layout);

    WindowState& State() const;

    TForm1& window_;
    LayoutChoice choice_;
};
