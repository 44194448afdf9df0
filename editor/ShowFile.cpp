// The one step that sets the window from the file in force.
#include "editor/Form1.h"

#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/TrackBar.h"
#include "session/FileSession.h"

// Applies a FileView to the window: a field that holds a value is set, an empty one leaves its
// control as it is. The slider's maximum goes before its position, and the page is drawn after
// both, from the view's page start or the present one. ViewShown fills those same fields from the
// window, so its result can be handed back to ShowFile to restore them.
void TForm1::ShowFile(const FileView& view) {
    UpdateUndoItems();
    if (view.lastSearch)
        lastSearch_ = *view.lastSearch;
    if (view.sliderMax)
        tr1->SetMax(*view.sliderMax);
    if (view.sliderPosition)
        tr1->SetPosition(*view.sliderPosition);
    state_.FileImage().SetPosition(view.pageStart.value_or(state_.PageStart));
    CitescDinStream();
    for (size_t i = 0; i < view.panels.size(); ++i)
        if (view.panels[i])
            st1->SetPanelText(static_cast<int>(i), *view.panels[i]);
    ShowHowHeld();
    ShowInsertMode();
    if (view.saveEnabled)
        Sve1->SetEnabled(*view.saveEnabled);
    if (view.saveAsEnabled)
        SaveAs1->SetEnabled(*view.saveAsEnabled);
}

FileView TForm1::ViewShown() const {
    FileView view{.lastSearch = lastSearch_,
                  .sliderMax = tr1->Max(),
                  .sliderPosition = tr1->Position(),
                  .pageStart = state_.PageStart,
                  .saveEnabled = Sve1->Enabled(),
                  .saveAsEnabled = SaveAs1->Enabled()};
    for (int i = 0; i < st1->PanelCount(); ++i)
        view.panels.emplace_back(st1->PanelText(i));
    return view;
}

// The hint is worked out from the session in force rather than carried in a FileView, so state_
// must already hold the new file.
void TForm1::ShowHowHeld() {
    if (state_.FileName().Empty())
        st1->SetPanelHint(0, "");
    else if (state_.File->ReadOnDemand())
        st1->SetPanelHint(0, "Read from disk as needed (the file is larger than a quarter of the "
                             "free memory)");
    else
        st1->SetPanelHint(0, "Held in memory");
}
