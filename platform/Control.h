// What every visual component shares: its designed bounds, alignment, colour and font. What it is
// on the screen is platform/'s own (platform/qt/ControlWidget.h).
#pragma once

#include "platform/Component.h"
#include "platform/Graphics.h"
#include "storage/Exceptions.h"

#include <memory>

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TControl : public TComponent {
public:
    ~TControl() override;

    TAlign Align() const { return align_; }
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int left, int top, int width, int height);
    // The designed ground colour, if the control has one of its own.
    bool HasColor() const;
    void SetColor(TColor color);
    // The font's fields one at a time, each keeping the others: a height in pixels (its sign is
    // ignored), a size in points at 96 dpi, the designed family name, the style set. The font's
    // colour is the text drawn on the control's grounds.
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

    // What the control is on the screen: its widget and its designed colours.
    struct Face;

protected:
    // Every kind of control hands its face in.
    TControl(TComponent* owner, std::unique_ptr<Face> face);
    // Paints the control in its designed colours (see DesignedPalette): the ground in its colour,
    // the text in its font's; a control whose ground shows differently overrides it.
    virtual void ApplyColor();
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
    // The face is platform/'s business: the logic works its controls through their members.
    friend Face& FaceOf(const TControl& control);

    std::unique_ptr<Face> face_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TAlign align_ = TAlign::alNone;
    int tabOrder_ = -1;
    int creationIndex_;
};
