// The form's window on the screen: its client area below the menu bar, its size limits, border,
// placement and colour-key shape, and the window's events that the form raises.
#pragma once

#include "platform/Form.h"
#include "platform/qt/ControlWidget.h"

#include <QColor>
#include <QMainWindow>
#include <QSize>

class FormWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit FormWindow(TForm& form);

    TForm& Form() const { return form_; }
    QWidget& Client() const { return *client_; }
    void SetClientSize(int width, int height);
    void SetOuterSize(int width, int height);
    // Resizes the window, also when its border fixes the size.
    void Resize(int width, int height);
    void ApplyConstraints(const TPropValue& limits);
    void LiftMaximumSize(bool lifted);
    void ApplyBorder();
    void UpdateShape();
    void ShowActive();
    void KeepClearOf(int top, int bottom);
    void PlaceBeside(const FormWindow& other);

    bool systemMenuOnly = false;
    bool fixedBorder = false;
    bool centred = false;
    bool closesOnEscape = false;
    bool closesOnEnter = false;
    bool transparent = false;
    QColor transparentKey;

signals:
    void Hidden();
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // OnActivate runs whenever the window becomes the active one.
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A form with an OnDropFiles handler takes the local files dropped anywhere onto it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FitInto(const QSize& room);

    TForm& form_;
    QWidget* client_;
    QSize designedMaximum_;
    bool placed_ = false;
};

inline FormWindow& WindowOf(const TForm& form) {
    return ControlWidgetAs<FormWindow>(form);
}
