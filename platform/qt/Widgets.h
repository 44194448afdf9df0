// The Qt widget of each kind of control, for the harnesses, which drive and look at controls as a
// user and a screen reader meet them: WidgetOf(control) is the widget as its own kind.
#pragma once

#include "platform/Button.h"
#include "platform/CheckBox.h"
#include "platform/ComboBox.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/ListView.h"
#include "platform/Panel.h"
#include "platform/Shape.h"
#include "platform/SpinEdit.h"
#include "platform/Splitter.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "platform/ValueTable.h"
#include "platform/qt/ControlWidget.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/GridView.h"
#include "platform/qt/SpinEditWidget.h"
#include "platform/qt/StatusBarWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableView>

#include <type_traits>

// The fallback for controls without a specialization below: TForm and classes derived from it map
// to FormWindow, everything else to QWidget. The specializations match the exact class only, so a
// class derived from TButton lands here and gives QWidget, not QPushButton.
template <class Control> struct WidgetKind {
    using Type = std::conditional_t<std::is_base_of_v<TForm, Control>, FormWindow, QWidget>;
};
template <> struct WidgetKind<TStringGrid> { using Type = GridView; };
template <> struct WidgetKind<TButton> { using Type = QPushButton; };
template <> struct WidgetKind<TEdit> { using Type = QLineEdit; };
template <> struct WidgetKind<TLabel> { using Type = QLabel; };
template <> struct WidgetKind<TPanel> { using Type = QFrame; };
template <> struct WidgetKind<TSplitter> { using Type = QFrame; };
template <> struct WidgetKind<TSpinEdit> { using Type = SpinEditWidget; };
template <> struct WidgetKind<TStatusBar> { using Type = TStatusBar::Widget; };
template <> struct WidgetKind<TTrackBar> { using Type = QSlider; };
template <> struct WidgetKind<TCheckBox> { using Type = QCheckBox; };
template <> struct WidgetKind<TComboBox> { using Type = QComboBox; };
template <> struct WidgetKind<TListView> { using Type = QTableView; };
template <> struct WidgetKind<TValueTable> { using Type = QTableView; };

// The type follows the argument's static type: a TEdit passed as const TControl& gives a QWidget&,
// passed as const TEdit& a QLineEdit&. The widget is non-const even for a const control, so a
// caller can drive it. The constraint also keeps a pointer argument out of this overload, leaving
// it to the one below.
template <class Control>
requires std::is_base_of_v<TControl, Control>
typename WidgetKind<Control>::Type& WidgetOf(const Control& control) {
    return ControlWidgetAs<typename WidgetKind<Control>::Type>(control);
}
template <class Control>
requires std::is_base_of_v<TControl, Control>
typename WidgetKind<Control>::Type* WidgetOf(const Control* control) {
    // The control is dereferenced, so it must not be null.
    return &WidgetOf(*control);
}
