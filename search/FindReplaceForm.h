// The Find and Replace window (Edit > Find and Replace...): text in an encoding, hex with "??",
// a number or a regular expression, found in the whole file, the selection or from the cursor;
// Find Next, Find All into a list of hits, Replace and Replace All. It works the main window
// through its one find path and its one way of making a change, beside it, not modal.
#pragma once

#include "document/ByteRange.h"
#include "find/FindQuery.h"
#include "platform/Form.h"

#include <memory>
#include <optional>

class Finder;
class HitList;
class SlicedReplace;
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TForm1;
class TLabel;
class TListView;

class TFindReplaceForm : public TForm {
public:
    explicit TFindReplaceForm(TComponent* owner);
    ~TFindReplaceForm() override;

    // Components, in declaration order.
    TLabel* FindLabel1;
    TEdit* Find1;
    TLabel* FindProblem1;
    TLabel* ReplaceLabel1;
    TEdit* ReplaceWith1;
    TLabel* ReplaceProblem1;
    TLabel* KindLabel1;
    TComboBox* Kind1;
    TComboBox* Coding1;
    TCheckBox* MatchCase1;
    TLabel* NumberLabel1;
    TComboBox* Number1;
    TComboBox* Order1;
    TLabel* ToleranceLabel1;
    TEdit* Tolerance1;
    TLabel* WhereLabel1;
    TComboBox* Where1;
    TButton* FindNext1;
    TButton* FindAll1;
    TButton* Replace1;
    TButton* ReplaceAll1;
    TButton* Close1;
    TLabel* Count1;
    TListView* Hits1;

    // Handlers, in declaration order.
    void Find1Change(TObject* Sender);
    void OptionsChange(TObject* Sender);
    void BoxKeyPress(TObject* Sender, char& Key);
    void FindNext1Click(TObject* Sender);
    void FindAll1Click(TObject* Sender);
    void Replace1Click(TObject* Sender);
    void ReplaceAll1Click(TObject* Sender);
    void Close1Click(TObject* Sender);
    void Hits1SelectItem(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);

    // The main window searched and changed; it must outlive this window.
    void Attach(TForm1& editor);

private:
    THandlerTable Handlers();
    void BindComponents() override;
    FindQuery Query() const;
    // The boxes read, their problems shown beside them; false when the Find box was refused.
    bool ReadBoxes();
    // Where the search looks: kept from its first search while the hits it shows stay selected.
    std::optional<ByteRange> Scope();
    void FindFrom(int64_t from);
    void ShowHit(const Finder& finder, ByteRange within, int64_t hit);
    void ShowCount(bool searching);
    std::string HitText(int row, int column) const;
    void SetSearching(bool searching);
    void ShowButtons();
    bool MayRun();
    void ReplaceSlice(const std::shared_ptr<SlicedReplace>& job);
    void ReplacedAllOf(const SlicedReplace& job);

    TForm1* editor_ = nullptr;
    bool searching_ = false;
    FindQuery query_;
    ReadQuery read_;
    bool readValid_ = false;
    std::optional<ByteRange> scope_;
    ByteRange shown_;
    std::shared_ptr<HitList> hits_;
    // Gone with the window: a slice of Replace All still queued then does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
