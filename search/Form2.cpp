#include "search/Form2.h"

#include "editor/Form1.h"
#include "platform/BackgroundJob.h"
#include "platform/BackgroundLimits.h"
#include "platform/Button.h"
#include "platform/Edit.h"
#include "platform/ModalHost.h"
#include "platform/TrackBar.h"
#include "search/ForwardSearch.h"
#include "search/SearchText.h"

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
    search_.reset();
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

// The image is searched where it lies in memory instead of window by window; the result is the
// same, and the image's position stays at the page start unless the slider moves it. A large
// image is searched behind the window, the button disabled until the result is shown.
void TForm2::Button1Click(TObject*) {
    if (!Button1->Enabled())
        return;
    const TMemoryStream* image = editor_ ? editor_->State().FileImage.get() : nullptr;
    if (!image) {
        DisabledWhileSearching searching(*Button1);
        ShowMiss();
        return;
    }
    const std::span<const uint8_t> bytes(image->Memory(), static_cast<size_t>(image->Size()));
    const int64_t start = image->Position() + SearchWindowSize;
    const std::string text = TrimmedSearchText(s1->Text());
    if (image->Size() - start > BackgroundLimits().searchInOneGo) {
        SearchBehind(bytes, start, text);
        return;
    }
    DisabledWhileSearching searching(*Button1);
    const auto hit = FindForward(bytes, start, text);
    editor_->LastFind().SearchedText(text, hit);
    ShowResult(hit);
}

void TForm2::SearchBehind(std::span<const uint8_t> image, int64_t start, const std::string& text) {
    Button1->SetEnabled(false);
    auto hit = std::make_shared<std::optional<int64_t>>();
    const int64_t total = static_cast<int64_t>(image.size()) - start;
    const int64_t step = BackgroundLimits().searchStep;
    editor_->ShowProgress("Searching %p%", 0, total);
    search_ = std::make_unique<TBackgroundJob>(
        [image, start, text, step, hit](TBackgroundJob::TWorker& worker) {
            *hit = FindForwardInSteps(image, start, text, step, [&worker](int64_t done) {
                worker.Progress(done);
                return !worker.Cancelled();
            });
        },
        [this, total](int64_t done) { editor_->ShowProgress("Searching %p%", done, total); },
        [this, text, hit](const std::exception_ptr&) {
            DisabledWhileSearching searching(*Button1);
            search_.reset();
            editor_->HideProgress();
            editor_->LastFind().SearchedText(text, *hit);
            ShowResult(*hit);
        });
}

void TForm2::ShowResult(std::optional<int64_t> hit) {
    if (hit)
        ShowHit(*hit);
    else
        ShowMiss();
}

void TForm2::ShowHit(int64_t offset) {
    editor_->tr1->SetPosition(offset);
    editor_->AnnounceHit(offset);
}

void TForm2::ShowMiss() {
    ShowMessage("Not found.");
    if (editor_ && editor_->State().FileImage)
        editor_->State().FileImage->SetPosition(editor_->State().PageStart);
}

void TForm2::s1KeyPress(TObject*, char& Key) {
    if (Key == '\r')
        Button1Click(Button1);
}

void TForm2::FormCloseQuery(TObject*, bool& CanClose) {
    CanClose = Button1->Enabled();
}
