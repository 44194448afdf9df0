// The statistics of a range of the document (the selection, or the whole file): its length and
// entropy, the count of each byte value in a sortable table and as a histogram on a logarithmic
// scale, the file's type, and "What Is This?" for the range's own type. The counting runs a slice
// at a time behind the window; a value chosen in the table or the histogram steps the main
// window to its next occurrence after the cursor.
#pragma once

#include "document/ByteRange.h"
#include "platform/Form.h"

#include <memory>
#include <optional>

class ByteCounter;
class Document;
class TButton;
class TForm1;
class THistogram;
class TIdleWork;
class TLabel;
class TValueTable;

class TStatisticsForm : public TForm {
public:
    explicit TStatisticsForm(TComponent* owner);
    ~TStatisticsForm() override;

    // Components.
    TLabel* Type1;
    TLabel* Range1;
    TButton* WhatIsThis1;
    THistogram* Histogram1;
    TValueTable* Counts1;

    void WhatIsThis1Click(TObject* Sender);

    // Makes this the window of editor's Edit > Statistics of Selection. editor must outlive the
    // window.
    void Attach(TForm1& editor);
    // Shows the window and counts range's bytes.
    void ShowStatistics(ByteRange range);
    // Whether the counting has ended.
    bool Counted() const;
    // Steps the main window to value's next occurrence after its cursor.
    void StepTo(int value);

private:
    THandlerTable Handlers();
    void BindComponents() override;
    bool CountSlice();
    void ShowCounts();

    TForm1* editor_ = nullptr;
    std::shared_ptr<const Document> document_;
    std::unique_ptr<ByteCounter> counter_;
    std::unique_ptr<TIdleWork> counting_;
};
