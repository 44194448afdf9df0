// A top-level window built from a form description: caption, designed client size and limits,
// placement, colour, font, menu, close query, activation, modal showing and colour-key
// transparency.
#pragma once

#include "platform/Control.h"

#include <map>
#include <string>

class TMainMenu;

// The title-bar buttons besides the close box, as a set.
using TBorderIcons = uint8_t;
inline constexpr TBorderIcons biSystemMenu = 1;
inline constexpr TBorderIcons biMinimize = 2;
inline constexpr TBorderIcons biMaximize = 4;

enum class TFormBorderStyle : uint8_t { bsSizeable, bsSingle, bsDialog };
enum class TPosition : uint8_t { poDesigned, poScreenCenter };

// The handlers a form offers to its description, by name.
using THandlerTable = std::map<std::string, THandler>;

class FormWindow;

class TForm : public TControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // The window frame that the designed outer sizes include: borders and the caption bar.
    static constexpr int kFrameWidth = 8;
    static constexpr int kFrameHeight = 27;

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    // The client area (the window below its menu bar) is platform/'s: ClientArea(form).
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int width, int height);
    void SetClientWidth(int width) { SetClientSize(width, ClientHeight()); }
    void SetClientHeight(int height) { SetClientSize(ClientWidth(), height); }
    // The outer size, frame and caption bar included.
    void SetWidth(int width);
    void SetHeight(int height);
    // Lifts the largest size that the Constraints property set, so that the window may be made
    // as large as the screen and maximised; false puts the limit back, and a window larger than
    // it, maximised or not, shrinks to it.
    void LiftMaximumSize(bool lifted);
    // Without biMinimize and biMaximize only the close box remains.
    void SetBorderIcons(TBorderIcons icons);
    // bsSingle and bsDialog fix the window's size.
    void SetBorderStyle(TFormBorderStyle style);
    // poScreenCenter centres the window on the screen when it is first shown.
    void SetPosition(TPosition position);

    void Show();
    // Asks the window to close: the close query runs first.
    void Close();
    // Shows the window modally through the modal host; returns when it has been closed.
    void ShowModal();
    // Whether ShowModal is running: the form is then a dialog, for screen readers too.
    bool ShownModally() const { return shownModally_; }
    // Whether the window is the active one, the one that takes the keys.
    bool Active() const;
    bool Showing() const;
    // Moves a shown window that covers any of the screen's lines from top to bottom (not
    // included) just below them, or just above them where the screen has no room below.
    void KeepClearOf(int top, int bottom);
    // Moves the window beside other, top edges level: to its right where the screen has room,
    // else to its left, else as far right as the screen allows; always on the screen.
    void PlaceBeside(const TForm& other);

    // Keys that close the window as its close box does, the close query included: Escape, and
    // Enter (either one); none at first.
    void SetCloseKeys(bool escape, bool enter);

    // Colour-key transparency: while on, what the window draws in the key colour is left out of
    // its shape (Linux windows have no colour keys, so the key is applied as a shape mask).
    bool TransparentColor() const;
    void SetTransparentColor(bool on);
    // Shows, by the pointer over the window, that commands wait for work behind the window.
    void SetBusy(bool busy);

    void BindEvent(const std::string& event, const THandler& handler) override;

protected:
    // The form's colour is its client area's ground.
    void ApplyColor() override;
    // Creates the description's components in their declaration order, assigns their stored
    // values, binds their events to handlers, lets the form take its fields (BindComponents),
    // calls Loaded on each component and then OnCreate.
    void LoadDescription(const std::string& resource, const THandlerTable& handlers);
    virtual void BindComponents() {}
    // Points field at the component the description created under name; raises Exception when
    // there is none of that class.
    template <class T> void BindField(T*& field, const char* name) {
        field = dynamic_cast<T*>(FindComponent(name));
        if (!field)
            throw Exception(std::string("Component ") + name +
                            " missing from the form description");
    }

private:
    // The window on the screen is platform/'s (platform/qt/FormWindow.h); it raises the form's
    // events.
    friend class FormWindow;
    FormWindow& Window() const;
    void PublishFormProperties();

    TNotifyEvent onCreate_;
    TCloseQueryEvent onCloseQuery_;
    TNotifyEvent onActivate_;
    TDropFilesEvent onDropFiles_;
    bool shownModally_ = false;
};
