#include "platform/Control.h"

#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/ControlWidget.h"
#include "platform/qt/DesignedPalette.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

int nextCreationIndex = 0;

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

std::vector<TControl*> ControlsOf(QWidget& container) {
    std::vector<TControl*> controls;
    for (QWidget* child : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* control = dynamic_cast<TControl*>(child))
            controls.push_back(control);
    return controls;
}

} // namespace

QWidget& ControlWidget(const TControl& control) {
    return control.Widget();
}

TControl::TControl(TComponent* owner, QWidget& widget, QPalette::ColorRole ground)
    : TComponent(owner), widget_(widget), groundRole_(ground),
      fontColor_(ColorFromTColor(clWindowText)), creationIndex_(nextCreationIndex++) {
    // Each control has a ground of its own, the button face unless designed otherwise, so a
    // coloured container does not lend its colour to the controls on it; and the text on it is
    // the designed one, so a dark desktop theme leaves it readable.
    widget_.setPalette(DesignedPaletteFor(widget_));
    widget_.setAutoFillBackground(true);
}

QPalette TControl::DesignedPaletteFor(const QWidget& widget) const {
    const bool window = hasColor_ && groundRole_ == QPalette::Window;
    const bool base = hasColor_ && groundRole_ == QPalette::Base;
    return DesignedPalette(widget.palette(),
                           {window ? color_ : ColorFromTColor(clBtnFace),
                            base ? color_ : ColorFromTColor(clWindow), fontColor_});
}

void TControl::PublishControlProperties() {
    Publish("Align", [this](const TPropValue& v) { align_ = AlignFromText(v.AsText()); });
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
    Publish("Color", [this](const TPropValue& v) { SetColor(ColorFromValue(v)); });
    Publish("Font", [this](const TPropValue& v) {
        widget_.setFont(DesignedFont(v, widget_.font()));
        QColor color;
        if (DesignedFontColor(v, color)) {
            fontColor_ = color;
            ApplyColor();
        }
    });
    Publish("AccessibleName", [this](const TPropValue& v) { SetAccessibleName(v.AsText()); });
    Publish("ParentFont", [](const TPropValue& v) { (void)v.AsBool(); });
    Publish("TabOrder", [this](const TPropValue& v) { tabOrder_ = static_cast<int>(v.AsInt()); });
    Publish("Enabled", [this](const TPropValue& v) { SetEnabled(v.AsBool()); });
    Publish("Visible", [this](const TPropValue& v) { widget_.setVisible(v.AsBool()); });
}

void TControl::SetBounds(int left, int top, int width, int height) {
    bounds_ = QRect(left, top, width, height);
    widget_.setGeometry(bounds_);
}

void TControl::SetColor(const QColor& color) {
    hasColor_ = true;
    color_ = color;
    ApplyColor();
}

void TControl::SetColor(TColor color) {
    SetColor(ColorFromTColor(color));
}

void TControl::ApplyColor() {
    widget_.setPalette(DesignedPaletteFor(widget_));
    if (hasColor_)
        widget_.setAutoFillBackground(true);
}

void TControl::SetFontColor(TColor color) {
    fontColor_ = ColorFromTColor(color);
    ApplyColor();
}

void TControl::SetFontHeight(int height) {
    QFont font = widget_.font();
    font.setPixelSize(std::max(std::abs(height), 1));
    widget_.setFont(font);
}

void TControl::SetFontSize(int points) {
    SetFontHeight(PointsToPixels(points));
}

void TControl::SetFontName(const std::string& name) {
    QFont font = widget_.font();
    font.setFamily(QString::fromStdString(name));
    widget_.setFont(font);
}

void TControl::SetFontStyle(TFontStyles style) {
    QFont font = widget_.font();
    font.setBold(style & fsBold);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
    widget_.setFont(font);
}

void TControl::SetAccessibleName(const std::string& name) {
    widget_.setAccessibleName(AnsiToQString(name));
}

bool TControl::Enabled() const {
    return widget_.isEnabled();
}

void TControl::SetEnabled(bool enabled) {
    widget_.setEnabled(enabled);
}

void TControl::SetParentComponent(TComponent* parent) {
    if (auto* control = dynamic_cast<TControl*>(parent))
        widget_.setParent(&control->ClientArea());
    widget_.setGeometry(bounds_);
    widget_.show();
}

void TControl::AlignControls(QWidget& container) {
    std::vector<TControl*> controls = ControlsOf(container);
    // A hidden control takes no room, as on the original platform.
    std::erase_if(controls, [](TControl* c) {
        return c->Widget().testAttribute(Qt::WA_WState_ExplicitShowHide) && c->Widget().isHidden();
    });
    std::stable_sort(controls.begin(), controls.end(), [](TControl* a, TControl* b) {
        return a->CreationIndex() < b->CreationIndex();
    });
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
        c->Widget().setGeometry(rest.left(), rest.top(), rest.width(), c->Height());
        rest.setTop(rest.top() + c->Height());
    }
    for (TControl* c : byTop(TAlign::alBottom, true)) {
        rest.setBottom(rest.bottom() - c->Height());
        c->Widget().setGeometry(rest.left(), rest.bottom() + 1, rest.width(), c->Height());
    }
    for (TControl* c : byTop(TAlign::alLeft, false)) {
        c->Widget().setGeometry(rest.left(), rest.top(), c->Width(), rest.height());
        rest.setLeft(rest.left() + c->Width());
    }
    for (TControl* c : byTop(TAlign::alRight, false)) {
        rest.setRight(rest.right() - c->Width());
        c->Widget().setGeometry(rest.right() + 1, rest.top(), c->Width(), rest.height());
    }
    for (TControl* c : byTop(TAlign::alClient, false))
        c->Widget().setGeometry(rest);
}

void TControl::ApplyTabOrder(QWidget& container) {
    std::vector<TControl*> controls = ControlsOf(container);
    std::erase_if(controls, [](TControl* c) { return c->TabOrder() < 0; });
    std::stable_sort(controls.begin(), controls.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (size_t i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(&controls[i - 1]->Widget(), &controls[i]->Widget());
    for (TControl* c : controls)
        ApplyTabOrder(c->Widget());
}
