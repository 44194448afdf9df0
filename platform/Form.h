// A top-level window built from a form description: caption, designed client size and limits,
// placement, colour, font, menu, close query, modal showing and colour-key transparency.
#pragma once

#include "platform/Control.h"

#include <QMainWindow>

#include <map>
#include <string>

class TMainMenu;

// The handlers a form offers to its description, by name.
using THandlerTable = std::map<std::string, THandler>;

class TForm : public QMainWindow, public TControl {
    Q_OBJECT
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // The window frame that the designed outer sizes include: borders and the caption bar.
    static constexpr int kFrameWidth = 8;
    static constexpr int kFrameHeight = 27;

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    // The client area: the window below its menu bar.
    QWidget& ClientArea() const { return *client_; }
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int width, int height);

    void Show();
    // Asks the window to close: the close query runs first.
    void Close();
    // Shows the window modally through the modal host; returns when it has been closed.
    void ShowModal();

    // Colour-key transparency: while on, what the window draws in the key colour is left out of
    // its shape (Linux windows have no colour keys, so the key is applied as a shape mask).
    bool TransparentColor() const { return transparent_; }
    void SetTransparentColor(bool on);
    QColor TransparentColorValue() const { return transparentKey_; }
    // The ground of the client area.
    QColor FormColor() const { return color_; }

    void BindEvent(const std::string& event, const THandler& handler) override;

signals:
    void Hidden();
    void Closed();

protected:
    // Creates the description's components in their declaration order, assigns their stored
    // values, binds their events to handlers, lets the form take its fields (BindComponents),
    // calls Loaded on each component and then OnCreate.
    void LoadDescription(const std::string& resource, const THandlerTable& handlers);
    virtual void BindComponents() {}

    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PublishFormProperties();
    void SetOuterSize(int width, int height);
    void ApplyConstraints(const TPropValue& limits);
    void ApplyBorder();
    void UpdateShape();

    QWidget* client_;
    TNotifyEvent onCreate_;
    TCloseQueryEvent onCloseQuery_;
    bool centred_ = false;
    bool placed_ = false;
    bool fixedBorder_ = false;
    bool systemMenuOnly_ = false;
    bool transparent_ = false;
    QColor transparentKey_;
    QColor color_{240, 240, 240};
};
