// The checksums of a range of the document: its length, CRC-32, Adler-32, MD5, SHA-1 and
// SHA-256, each in a box to select from and with a button that copies it.
#pragma once

#include "document/ByteRange.h"
#include "platform/Form.h"

#include <array>

class TButton;
class TEdit;
class TForm1;
class TLabel;
struct ChecksumSet;

class TChecksumsForm : public TForm {
public:
    static constexpr int Count = 6;

    explicit TChecksumsForm(TComponent* owner);
    ~TChecksumsForm() override;

    // Components, by row.
    TLabel* Range1;
    std::array<TLabel*, Count> Names{};
    std::array<TEdit*, Count> Values{};
    std::array<TButton*, Count> Copies{};

    void CopyClick(TObject* Sender);

    // Makes this the window of editor's Edit > Checksums of Selection. editor must outlive the
    // window or be detached first (Attach of another editor).
    void Attach(TForm1& editor);
    // Shows the checksums of range.
    void ShowSums(ByteRange range, const ChecksumSet& sums);

private:
    THandlerTable Handlers();
    void BindComponents() override;

    TForm1* editor_ = nullptr;
};
