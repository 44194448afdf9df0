// What every visual component shares: its widget, designed bounds, alignment, colour and font.
#pragma once

#include "platform/Component.h"
#include "platform/Graphics.h"
#include "storage/Exceptions.h"

#include <QColor>
#include <QPalette>
#include <QRect>

class QWidget;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TControl : public TComponent {
public:
    // ground is the palette role that the control's Color paints: the window for most, the base
    // for edit boxes and grids.
    TControl(TComponent* owner, QWidget& widget, QPalette::ColorRole ground = QPalette::Window);

    // Where the control's child controls sit: its own widget, unless a kind of control keeps
    // its children in an inner area (a form, below its menu bar).
    virtual QWidget& ClientArea() const { return widget_; }
    TAlign Align() const { return align_; }
    int Left() const { return bounds_.left(); }
    int Top() const { return bounds_.top(); }
    int Width() const { return bounds_.width(); }
    int Height() const { return bounds_.height(); }
    void SetBounds(int left, int top, int width, int height);
    // The designed ground colour, if the control has one of its own.
    bool HasColor() const { return hasColor_; }
    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    void SetColor(TColor color);
    // The font's colour: the text drawn on the control's grounds.
    QColor FontColor() const { return fontColor_; }
    // The font's fields one at a time, each keeping the others: a height in pixels (its sign is
    // ignored), a size in points at 96 dpi, the designed family name, the style set.
    void SetFontColor(TColor color);
    void SetFontHeight(int height);
    void SetFontSize(int points);
    void SetFontName(const std::string& name);
    void SetFontStyle(TFontStyles style);
    // What a screen reader announces for a control whose caption does not say what it is.
    void SetAccessibleName(const std::string& name);
    int TabOrder() const { return tabOrder_; }
    int CreationIndex() const { return creationIndex_; }
    bool Enabled() const;
    void SetEnabled(bool enabled);
    // Makes the control a child of its parent control's client area.
    void SetParentComponent(TComponent* parent) override;

    // Places the aligned controls inside container: the top-aligned from the top down, the
    // bottom-aligned from the bottom up (by designed top, the later-declared higher on a tie),
    // then left and right, and the client-aligned in what remains.
    static void AlignControls(QWidget& container);
    // Orders the keyboard focus chain of container's controls by their tab order.
    static void ApplyTabOrder(QWidget& container);

protected:
    // Paints the control in its designed colours (see DesignedPalette): the ground in Color(),
    // the text in FontColor(); a control whose ground shows differently overrides it.
    virtual void ApplyColor();
    QPalette DesignedPaletteFor(const QWidget& widget) const;
    // Called first by every control's constructor, so the common properties are published
    // before the control's own.
    void PublishControlProperties();
    template <class Event>
    static const Event& HandlerAs(const THandler& handler, const std::string& event) {
        if (const Event* e = std::get_if<Event>(&handler))
            return *e;
        throw Exception("Handler of the wrong kind for " + event);
    }

private:
    // The widget is platform/'s own business (see platform/qt/ControlWidget.h): the logic works
    // its controls through their members.
    friend QWidget& ControlWidget(const TControl& control);
    QWidget& Widget() const { return widget_; }

    QWidget& widget_;
    QRect bounds_;
    TAlign align_ = TAlign::alNone;
    QPalette::ColorRole groundRole_;
    bool hasColor_ = false;
    QColor color_;
    QColor fontColor_;
    int tabOrder_ = -1;
    int creationIndex_;
};
