/*
 * Ties each control to a Qt widget and keeps its designed bounds, colours and tab order apart from
 * the widget's live state. Properties arrive through published writers, which update the stored
 * design and then the widget. A map from widget to control lets the layout and tab order functions
 * start at a container widget and find the controls on it. Layout reads the designed bounds but
 * writes only widget geometry, so it can be run again from the same design.
 */
#include "platform/Control.h"

#include "platform/qt/CodePage.h"
#include "platform/qt/Color.h"
#include "platform/qt/ControlWidget.h"
#include "platform/qt/DesignedPalette.h"
#include "platform/qt/Font.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_map>

namespace {

// Only ever counts up, so an index is not reused after a control is destroyed, and comparing two
// gives their order of creation.
int nextCreationIndex = 0;

// Each control by its widget, for the widgets' side: placing a container's controls, naming them
// to screen readers.
std::unordered_map<const QObject*, TControl*>& ControlsByWidget() {
    static std::unordered_map<const QObject*, TControl*> controls;
    return controls;
}

TAlign AlignFromText(const std::string& text) {
    static const std::map<std::string, TAlign> names = {
        {"alNone", TAlign::alNone}, {"alTop", TAlign::alTop},     {"alBottom", TAlign::alBottom},
        {"alLeft", TAlign::alLeft}, {"alRight", TAlign::alRight}, {"alClient", TAlign::alClient},
    };
    const auto found = names.find(text);
    if (found == names.end())
        throw Exception("Invalid alignment " + text);
    return found->second;
}

// Takes direct children only, and passes over widgets that belong to no control, such as helpers
// Qt makes for itself.
std::vector<TControl*> ControlsOf(QWidget& container) {
    std::vector<TControl*> controls;
    for (QWidget* child : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (TControl* control = ControlOf(child))
            controls.push_back(control);
    return controls;
}

} // namespace

TControl::Face::Face(QWidget* widget, QPalette::ColorRole ground)
    : widget(widget), known(widget), clientArea(widget), groundRole(ground),
      fontColor(ColorFromTColor(clWindowText)) {}

TControl::Face::~Face() {
    delete widget.data();
}

TControl::Face& FaceOf(const TControl& control) {
    return *control.face_;
}

TControl* ControlOf(const QObject* widget) {
    const auto found = ControlsByWidget().find(widget);
    return found == ControlsByWidget().end() ? nullptr : found->second;
}

TControl::TControl(TComponent* owner, std::unique_ptr<Face> face)
    : TComponent(owner), face_(std::move(face)), creationIndex_(nextCreationIndex++) {
    // From here on ControlOf finds the control; the destructor removes the entry by the same key.
    ControlsByWidget()[face_->known] = this;
    // Each control has a ground of its own, the button face unless designed otherwise, so a
    // coloured container does not lend its colour to the controls on it; and the text on it is
    // the designed one, so a dark desktop theme leaves it readable.
    QWidget& widget = *face_->widget;
    widget.setPalette(DesignedPaletteFor(*this, widget));
    widget.setAutoFillBackground(true);
}

// The controls this one owns go first, while the widgets they sit on still live, so that each
// child's widget goes with its own control rather than with its parent's widget.
TControl::~TControl() {
    // The base destructor would do this as well, but only after face_ was gone, and the children's
    // parent widget with it.
    DestroyOwned();
    ControlsByWidget().erase(face_->known);
}

QPalette DesignedPaletteFor(const TControl& control, const QWidget& widget) {
    const TControl::Face& face = FaceOf(control);
    // The designed colour replaces just the ground the control paints with. An edit box, whose
    // role is Base, gets its colour there and keeps the button face for Window; without a designed
    // colour both are the system ones.
    const bool window = face.hasColor && face.groundRole == QPalette::Window;
    const bool base = face.hasColor && face.groundRole == QPalette::Base;
    return DesignedPalette(widget.palette(),
                           {window ? face.color : ColorFromTColor(clBtnFace),
                            base ? face.color : ColorFromTColor(clWindow), face.fontColor});
}

void TControl::PublishControlProperties() {
    Publish("Align", [this](const TPropValue& v) { align_ = AlignFromText(v.AsText()); });
    // Each of the four bounds writers passes the other three on as they stand, so the rectangle
    // fills in one value at a time.
    Publish("Left", [this](const TPropValue& v) {
        SetBounds(static_cast<int>(v.AsInt()), Top(), Width(), Height());
    });
    Publish("Top", [this](const TPropValue& v) {
        SetBounds(Left(), static_cast<int>(v.AsInt()), Width(), Height());
    });
    Publish("Width", [this](const TPropValue& v) {
        SetBounds(Left(), Top(), static_cast<int>(v.AsInt()), Height());
    });
    Publish("Height", [this](const TPropValue& v) {
        SetBounds(Left(), Top(), Width(), static_cast<int>(v.AsInt()));
    });
    Publish("Color", [this](const TPropValue& v) {
        face_->hasColor = true;
        face_->color = ColorFromValue(v);
        ApplyColor();
    });
    Publish("Font", [this](const TPropValue& v) {
        QWidget& widget = *face_->widget;
        widget.setFont(DesignedFont(v, widget.font()));
        QColor color;
        // A font without a colour of its own leaves the present text colour alone.
        if (DesignedFontColor(v, color)) {
            face_->fontColor = color;
            ApplyColor();
        }
    });
    Publish("AccessibleName", [this](const TPropValue& v) { SetAccessibleName(v.AsText()); });
    // The value is read and dropped, so descriptions may carry this property although it changes
    // nothing.
    Publish("ParentFont", [](const TPropValue& v) { (void)v.AsBool(); });
    Publish("TabOrder", [this](const TPropValue& v) { tabOrder_ = static_cast<int>(v.AsInt()); });
    Publish("Enabled", [this](const TPropValue& v) { SetEnabled(v.AsBool()); });
    Publish("Visible", [this](const TPropValue& v) { face_->widget->setVisible(v.AsBool()); });
}

// These fields keep the design even after AlignControls has given the widget another geometry.
void TControl::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    face_->widget->setGeometry(left, top, width, height);
}

bool TControl::HasColor() const {
    return face_->hasColor;
}

void TControl::SetColor(TColor color) {
    face_->hasColor = true;
    face_->color = ColorFromTColor(color);
    ApplyColor();
}

void TControl::ApplyColor() {
    QWidget& widget = *face_->widget;
    widget.setPalette(DesignedPaletteFor(*this, widget));
    if (face_->hasColor)
        widget.setAutoFillBackground(true);
}

void TControl::SetFontColor(TColor color) {
    face_->fontColor = ColorFromTColor(color);
    ApplyColor();
}

void TControl::SetFontHeight(int height) {
    QFont font = face_->widget->font();
    // Qt accepts only pixel sizes above zero: -13 becomes 13, and 0 becomes 1.
    font.setPixelSize(std::max(std::abs(height), 1));
    face_->widget->setFont(font);
}

void TControl::SetFontSize(int points) {
    SetFontHeight(PointsToPixels(points));
}

void TControl::SetFontName(const std::string& name) {
    QFont font = face_->widget->font();
    font.setFamily(QString::fromStdString(name));
    face_->widget->setFont(font);
}

void TControl::SetFontStyle(TFontStyles style) {
    QFont font = face_->widget->font();
    font.setBold(style & fsBold);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
    face_->widget->setFont(font);
}

void TControl::SetAccessibleName(const std::string& name) {
    face_->widget->setAccessibleName(AnsiToQString(name));
}

bool TControl::Enabled() const {
    return face_->widget->isEnabled();
}

void TControl::SetEnabled(bool enabled) {
    face_->widget->setEnabled(enabled);
}

void TControl::SetParentComponent(TComponent* parent) {
    QWidget& widget = *face_->widget;
    // Qt hides a widget when its parent changes and moves it to the new parent's origin, so the
    // geometry and show() have to come after this. A parent that is no TControl leaves the widget
    // where it was.
    if (auto* control = dynamic_cast<TControl*>(parent))
        widget.setParent(&ClientArea(*control));
    widget.setGeometry(left_, top_, width_, height_);
    widget.show();
}

void AlignControls(QWidget& container) {
    std::vector<TControl*> controls = ControlsOf(container);
    // A hidden control takes no room, as on the original platform.
    std::erase_if(controls, [](TControl* c) {
        const QWidget& widget = ControlWidget(*c);
        // isHidden is also true for a widget that has not been shown yet. The attribute tells
        // whether showing or hiding was asked for, so only controls hidden on purpose drop out.
        return widget.testAttribute(Qt::WA_WState_ExplicitShowHide) && widget.isHidden();
    });
    // The later sorts by Top are stable, so controls with equal tops stay in this order.
    std::stable_sort(controls.begin(), controls.end(), [](TControl* a, TControl* b) {
        return a->CreationIndex() < b->CreationIndex();
    });
    // The room still free, which each aligned control cuts down in turn. In 800 by 600, a top
    // control 30 high, a bottom one 20 high and a left one 100 wide leave the client 700 by 550 at
    // (100, 30).
    QRect rest = container.contentsRect();
    auto byTop = [&](TAlign align, bool descending) {
        std::vector<TControl*> picked;
        std::copy_if(controls.begin(), controls.end(), std::back_inserter(picked),
                     [&](TControl* c) { return c->Align() == align; });
        std::stable_sort(picked.begin(), picked.end(), [&](TControl* a, TControl* b) {
            return descending ? a->Top() > b->Top() : a->Top() < b->Top();
        });
        return picked;
    };
    for (TControl* c : byTop(TAlign::alTop, false)) {
        ControlWidget(*c).setGeometry(rest.left(), rest.top(), rest.width(), c->Height());
        rest.setTop(rest.top() + c->Height());
    }
    // The lowest control goes first and takes the edge; the others stack upwards from it.
    for (TControl* c : byTop(TAlign::alBottom, true)) {
        rest.setBottom(rest.bottom() - c->Height());
        // QRect::bottom() is the last row inside the rectangle, hence the 1: with 600 rows and a
        // height of 20 it becomes 579, and the control starts at 580.
        ControlWidget(*c).setGeometry(rest.left(), rest.bottom() + 1, rest.width(), c->Height());
    }
    for (TControl* c : byTop(TAlign::alLeft, false)) {
        ControlWidget(*c).setGeometry(rest.left(), rest.top(), c->Width(), rest.height());
        rest.setLeft(rest.left() + c->Width());
    }
    for (TControl* c : byTop(TAlign::alRight, false)) {
        rest.setRight(rest.right() - c->Width());
        ControlWidget(*c).setGeometry(rest.right() + 1, rest.top(), c->Width(), rest.height());
    }
    // rest is not reduced here, so several client controls would all cover the same area.
    for (TControl* c : byTop(TAlign::alClient, false))
        ControlWidget(*c).setGeometry(rest);
}

void ApplyTabOrder(QWidget& container) {
    std::vector<TControl*> controls = ControlsOf(container);
    // The default of -1 means no place in the order; such a control is skipped together with the
    // controls inside it.
    std::erase_if(controls, [](TControl* c) { return c->TabOrder() < 0; });
    std::stable_sort(controls.begin(), controls.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    // Links neighbours in pairs, so three controls take two calls and a single one takes none.
    for (size_t i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(&ControlWidget(*controls[i - 1]), &ControlWidget(*controls[i]));
    for (TControl* c : controls)
        ApplyTabOrder(ControlWidget(*c));
}
