// The strings of a range of the document (the selection, or the whole file): the runs of at least
// a least length (four unless changed) of printable characters, as Windows-1252 text and as UTF-16
// LE, with offset, kind, length and text, found a slice at a time behind the window, the first
// 100,000 listed and all counted. A filter keeps the strings that hold its text; Enter or a click
// on one selects it in the main window.
#pragma once

#include "document/ByteRange.h"
#include "platform/Form.h"

#include <memory>

class Document;
class StringsPass;
class TEdit;
class TForm1;
class TIdleWork;
class TLabel;
class TValueTable;

class TStringsForm : public TForm {
public:
    explicit TStringsForm(TComponent* owner);
    ~TStringsForm() override;

    // Components.
    TLabel* FilterLabel1;
    TEdit* Filter1;
    TLabel* FewestLabel1;
    TEdit* Fewest1;
    TLabel* Count1;
    TValueTable* List1;

    void Filter1Change(TObject* Sender);
    // A new least length finds the strings again.
    void Fewest1Change(TObject* Sender);

    // Makes this the window of editor's View > Strings. editor must outlive the window.
    void Attach(TForm1& editor);
    // Shows the window and finds range's strings.
    void ShowStrings(ByteRange range);
    bool Found() const;
    // Selects the string at offset at, length bytes long, in the main window.
    void GoTo(int64_t at, int64_t length);

private:
    THandlerTable Handlers();
    void BindComponents() override;
    bool FindSlice();
    void ShowFound();

    TForm1* editor_ = nullptr;
    std::shared_ptr<const Document> document_;
    std::unique_ptr<StringsPass> pass_;
    std::unique_ptr<TIdleWork> finding_;
    int fewest_ = 4;
};
