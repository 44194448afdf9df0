// The Compare window: the main window's document as it stands compared with another file behind
// the window, every difference listed as it is found (where it lies in each and its kind in
// words), Next and Previous Difference going through them in both windows, Copy Differences, and
// Take This Side, which puts the other file's bytes of one difference into the document.
#pragma once

#include "compare/AlignedLayout.h"
#include "compare/Difference.h"
#include "platform/Form.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TCheckBox;
class TFilePath;
class TForm1;
class TMainMenu;
class TMenuItem;
class TStatusBar;
class TStringGrid;
class TTrackBar;
struct ComparedFile;
class Document;

class TCompareForm : public TForm {
public:
    explicit TCompareForm(TComponent* owner);
    ~TCompareForm() override;

    // Components, in declaration order.
    TMainMenu* CompareMenu;
    TMenuItem* Differences1;
    TMenuItem* NextDifference1;
    TMenuItem* PreviousDifference1;
    TMenuItem* CopyDifferences1;
    TMenuItem* TakeThisSide1;
    TCheckBox* Positional1;
    TStringGrid* GridA;
    TStringGrid* GridB;
    TTrackBar* Scroll1;
    TStringGrid* List1;
    TStatusBar* Status1;

    // Handlers, in declaration order.
    void NextDifference1Click(TObject* Sender);
    void PreviousDifference1Click(TObject* Sender);
    void CopyDifferences1Click(TObject* Sender);
    void TakeThisSide1Click(TObject* Sender);
    void Positional1Click(TObject* Sender);
    void Scroll1Change(TObject* Sender);
    void List1SelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // The bytes are shown again in the main window's view, which may have changed meanwhile.
    void FormActivate(TObject* Sender);

    // Makes this the Compare window of editor's File > Compare With... and its Next and Previous
    // Difference. editor must outlive the window.
    void Attach(TForm1& editor);
    // Opens path as the Open opens a file and compares the editor's document with it, shown in
    // this window; raises the Open's error for a file it refuses.
    void CompareWith(const TFilePath& path);
    // Goes to the next difference after the current one (forward) or the one before it.
    void Step(bool forward);

    // What the window holds, for its tests.
    const std::vector<Difference>& Differences() const { return differences_; }
    bool Comparing() const;
    std::string StatusText() const;
    // The kind in the words a screen reader hears and the list shows: "changed", "only in a.bin".
    std::string KindWords(const Difference& difference) const;

    // What the comparison behind the window has found and not yet shown.
    struct Found;

private:
    THandlerTable Handlers();
    void BindComponents() override;
    void Start();
    void TakeFound();
    void Ended(const std::exception_ptr& error);
    void ShowList(size_t from);
    void ShowStatus();
    void GoTo(size_t index, bool moveList);
    std::string Place(const Difference& difference) const;
    // The two files side by side from the row of places row on, matching bytes level.
    void ShowRows(int64_t row);
    void ShowSide(TStringGrid& grid, const Document& document, int64_t row, bool first);
    void LayOut(size_t from);

    TForm1* editor_ = nullptr;
    std::shared_ptr<ComparedFile> other_;
    std::string nameA_;
    std::string nameB_;
    std::shared_ptr<Found> found_;
    std::vector<Difference> differences_;
    AlignedLayout layout_;
    // The difference gone to last; none before the first step.
    int64_t current_ = -1;
    bool same_ = false;
    bool running_ = false;
    // The main window's document as it was compared.
    std::pair<int64_t, uint64_t> compared_;
    bool stopped_ = false;
    bool tooMany_ = false;
};
