#include "search/Form2.h"

#include "editor/EncodingCommands.h"
#include "editor/FindCommands.h"
#include "editor/Form1.h"
#include "editor/SelectionCommands.h"
#include "find/BytePattern.h"
#include "find/ForwardSearch.h"
#include "find/NeedleSearch.h"
#include "find/SearchText.h"
#include "platform/Button.h"
#include "platform/Edit.h"
#include "platform/ModalHost.h"
#include "platform/TextEncoding.h"
#include "platform/TrackBar.h"

namespace {

// Keeps the button disabled while it lives, so that the dialog refuses to close for the whole
// search, the "Not found." message included, and is enabled again however the search ends.
class DisabledWhileSearching {
public:
    explicit DisabledWhileSearching(TButton& button) : button_(button) {
        button_.SetEnabled(false);
    }
    ~DisabledWhileSearching() { button_.SetEnabled(true); }
    DisabledWhileSearching(const DisabledWhileSearching&) = delete;
    DisabledWhileSearching& operator=(const DisabledWhileSearching&) = delete;

private:
    TButton& button_;
};

} // namespace

// Escape closes the dialog as its close box does, so not while a search runs.
TForm2::TForm2(TComponent* owner) : TForm(owner) {
    LoadDescription(":/forms/Form2.json", Handlers());
    SetCloseKeys(true, false);
}

TForm2::~TForm2() {
    if (editor_)
        editor_->SetSearchDialog(nullptr);
}

THandlerTable TForm2::Handlers() {
    using namespace std::placeholders;
    return {
        {"Button1Click", TNotifyEvent(std::bind(&TForm2::Button1Click, this, _1))},
        {"s1KeyPress", TKeyPressEvent(std::bind(&TForm2::s1KeyPress, this, _1, _2))},
        {"FormCloseQuery", TCloseQueryEvent(std::bind(&TForm2::FormCloseQuery, this, _1, _2))},
    };
}

void TForm2::BindComponents() {
    BindField(s1, "s1");
    BindField(Button1, "Button1");
}

void TForm2::Attach(TForm1& editor) {
    if (editor_)
        editor_->SetSearchDialog(nullptr);
    editor_ = &editor;
    editor.SetSearchDialog(this);
}

// The image is searched through its blocks instead of window by window; the result is the same,
// and the image's position stays at the page start unless the slider moves it. A large image is
// searched behind the window, the button disabled until the result is shown.
void TForm2::Button1Click(TObject*) {
    if (!Button1->Enabled())
        return;
    if (!editor_) {
        DisabledWhileSearching searching(*Button1);
        ShowMiss();
        return;
    }
    const int64_t start = editor_->State().FileImage().Position() + SearchWindowSize;
    std::string text = TrimmedSearchText(s1->Text());
    // A text in another encoding is bytes like any others, zero bytes included.
    const bool encoded = editor_->Encodings().Chosen() && !text.empty();
    if (encoded && !EncodeInChosen(text))
        return;
    const BytePattern pattern = PatternOfBytes(text);
    Button1->SetEnabled(false);
    editor_->Finding().Find(
        {encoded ? NeedleKind::Bytes : NeedleKind::Text, pattern, true, start},
        [this, alive = std::weak_ptr<bool>(alive_), text, pattern,
         encoded](std::optional<int64_t> hit) {
            if (alive.expired())
                return;
            DisabledWhileSearching searching(*Button1);
            if (encoded)
                editor_->LastFind().SearchedPattern(pattern, hit);
            else
                editor_->LastFind().SearchedText(text, hit);
            ShowResult(hit, static_cast<int64_t>(text.size()));
        },
        [this, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.expired())
                Button1->SetEnabled(true);
        });
}

// The text's bytes in the encoding View > Text Encoding chose; false, with a message, when a
// character of it has no place there.
bool TForm2::EncodeInChosen(std::string& text) {
    TEncodedText encoded = editor_->Encodings().Chosen()->EncodeAnsi(text);
    if (encoded.lacking) {
        ShowMessage("The text holds " + NamedCharacter(*encoded.lacking) + ", which " +
                    editor_->Encodings().Caption() + " cannot write. Nothing was searched.");
        return false;
    }
    text.assign(encoded.bytes.begin(), encoded.bytes.end());
    return true;
}

void TForm2::ShowResult(std::optional<int64_t> hit, int64_t length) {
    if (hit)
        ShowHit(*hit, length);
    else
        ShowMiss();
}

// The page moves to the hit through the slider, as designed; the hit is selected beside that.
void TForm2::ShowHit(int64_t offset, int64_t length) {
    editor_->tr1->SetPosition(offset);
    editor_->Selections().ShowSelected({offset, length});
    editor_->Finding().AnnounceHit(offset);
}

void TForm2::ShowMiss() {
    ShowMessage("Not found.");
    if (editor_)
        editor_->State().FileImage().SetPosition(editor_->State().PageStart);
}

void TForm2::s1KeyPress(TObject*, char& Key) {
    if (Key == '\r')
        Button1Click(Button1);
}

void TForm2::FormCloseQuery(TObject*, bool& CanClose) {
    CanClose = Button1->Enabled();
}
