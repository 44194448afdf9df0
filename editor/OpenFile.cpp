#include "editor/Form1.h"

#include "editor/PreviousFile.h"
#include "platform/BackgroundLimits.h"
#include "platform/FileDialog.h"
#include "platform/FileLoad.h"
#include "platform/FileWatch.h"
#include "platform/Menu.h"
#include "platform/ModalHost.h"
#include "platform/ReleaseBehind.h"
#include "platform/SafeSave.h"
#include "platform/StatusBar.h"
#include "platform/TrackBar.h"

#include <utility>

void TForm1::Open1Click(TObject*) {
    if (Waits([this] { Open1Click(nullptr); }))
        return;
    if (MayGoOn([this] { Open1Click(nullptr); }) && op1->Execute())
        OpenPath(op1->FileName());
}

// A file dropped onto the window opens as File > Open would open it; of several, the first.
void TForm1::FormDropFiles(TObject*, const std::vector<TFilePath>& Files) {
    if (Files.empty())
        return;
    const auto again = [this, path = Files.front()] { FormDropFiles(nullptr, {path}); };
    if (!Waits(again) && MayGoOn(again))
        OpenPath(Files.front());
}

// Whether a command may drop the image's changes and go on; when the question's Yes saves
// behind the window, again runs once that save has succeeded.
bool TForm1::MayGoOn(const WaitingCommands::Command& again) {
    switch (MayDropChanges()) {
    case Outcome::Done:
        return true;
    case Outcome::Writing:
        waiting_.Add(again, true);
        return false;
    case Outcome::Failed:
        return false;
    }
    return false;
}

// A failed load leaves everything as it was, the file name and the image included, so that a
// following Save cannot write an empty image over the path that failed. The file's stamp is taken
// before the read, so that a change made while it is read is asked about afterwards.
void TForm1::OpenPath(const TFilePath& path) {
    if (Waits([this, path] { OpenPath(path); }))
        return;
    // A save of this file that ended part-way is rolled back before the file is read.
    for (const std::string& notice : RecoverInterruptedSaves(path))
        ShowMessage(notice);
    const TFileStamp stamp = TFileStamp::Of(path);
    std::unique_ptr<TFileSource> reader = OpenFileSource(path);
    if (reader->Size() > BackgroundLimits().readInOneGo) {
        StartLoad(path, stamp, std::move(reader));
        return;
    }
    reader.reset();
    auto loaded = std::make_unique<TMemoryStream>();
    loaded->LoadFromFile(path);
    ShowOpened(path, stamp, std::move(loaded));
}

void TForm1::ShowOpened(const TFilePath& path, const TFileStamp& stamp,
                        std::unique_ptr<TMemoryStream> image) {
    fileWatch_->Start(path, stamp);
    lastSearch_.ForgetHit();
    state_.FileName = path;
    // The edit belonged to the image being replaced, and the user has been asked about it.
    state_.EditPending = false;
    ReleaseBehind(std::exchange(state_.FileImage, std::move(image)));
    ++imageGeneration_;
    changes_.Reset(state_.FileImage->Size());
    UpdateUndoItems();
    tr1->SetMax(state_.FileImage->Size() - 1);
    st1->SetPanelText(1, "Length : " + std::to_string(state_.FileImage->Size()));
    tr1->SetPosition(0);
    ShowFileAt(0);
    Sve1->SetEnabled(true);
    SaveAs1->SetEnabled(true);
}

// The file just opened or saved is the one shown: its page drawn from start, its name in panel 0.
void TForm1::ShowFileAt(int64_t start) {
    state_.FileImage->SetPosition(start);
    CitescDinStream();
    st1->SetPanelText(0, "File : " + state_.FileName.Display());
}

// The first page is read and shown by the designed steps; the rest follows on the worker, and
// until it is in, the file shown is only on loan: what it replaced is kept to put back.
void TForm1::StartLoad(const TFilePath& path, const TFileStamp& stamp,
                       std::unique_ptr<TFileSource> reader) {
    auto loaded = std::make_unique<TMemoryStream>();
    auto load = std::make_unique<TFileLoad>(std::move(reader), *loaded);
    KeepPrevious();
    load_ = std::move(load);
    ShowOpened(path, stamp, std::move(loaded));
    const int64_t total = load_->Size();
    ShowProgress("Reading %p%", std::min(total, BackgroundLimits().chunk), total);
    load_->Start(
        [this, total](int64_t done) { ShowProgress("Reading %p%", done, total); },
        [this](const std::exception_ptr& error, bool cancelled) { LoadEnded(error, cancelled); });
}

void TForm1::LoadEnded(const std::exception_ptr& error, bool cancelled) {
    load_.reset();
    HideProgress();
    if (!error && !cancelled) {
        ReleaseBehind(std::move(previous_->image));
        previous_.reset();
        RunWaiting();
        if (!Busy() && Active())
            AskAboutDiskChange(); // what another program did while the file was read
        return;
    }
    waiting_.Clear();
    RestorePrevious();
    ShowWaiting();
    if (error && !cancelled)
        std::rethrow_exception(error); // shown as Open's own error
}

// Ends a load at once, as a cancel would; what waited for it is dropped.
void TForm1::CancelLoad() {
    if (!load_)
        return;
    load_->Cancel();
    load_.reset();
    HideProgress();
    waiting_.Clear();
    RestorePrevious();
    ShowWaiting();
}

void TForm1::KeepPrevious() {
    previous_ = std::make_unique<PreviousFile>();
    PreviousFile& kept = *previous_;
    kept.image = std::move(state_.FileImage);
    kept.name = state_.FileName;
    kept.changes = std::move(changes_);
    kept.lastSearch = lastSearch_;
    kept.watch = std::exchange(fileWatch_, std::make_unique<TFileWatch>());
    fileWatch_->SetOnNotify([this](TObject* sender) { FileWatchNotify(sender); });
    kept.pageStart = state_.PageStart;
    kept.sliderMax = tr1->Max();
    kept.sliderPosition = tr1->Position();
    for (int i = 0; i < st1->PanelCount(); ++i)
        kept.panels.push_back(st1->PanelText(i));
    kept.saveEnabled = Sve1->Enabled();
    kept.saveAsEnabled = SaveAs1->Enabled();
}

void TForm1::RestorePrevious() {
    PreviousFile& kept = *previous_;
    ReleaseBehind(std::exchange(state_.FileImage, std::move(kept.image)));
    ++imageGeneration_;
    state_.FileName = kept.name;
    changes_ = std::move(kept.changes);
    UpdateUndoItems();
    lastSearch_ = kept.lastSearch;
    fileWatch_ = std::move(kept.watch);
    tr1->SetMax(kept.sliderMax);
    tr1->SetPosition(kept.sliderPosition);
    state_.FileImage->SetPosition(kept.pageStart);
    CitescDinStream();
    for (size_t i = 0; i < kept.panels.size(); ++i)
        st1->SetPanelText(static_cast<int>(i), kept.panels[i]);
    Sve1->SetEnabled(kept.saveEnabled);
    SaveAs1->SetEnabled(kept.saveAsEnabled);
    previous_.reset();
}
