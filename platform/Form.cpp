/*
 * Puts a form on the screen through Qt. TForm offers the calls and the named properties of a
 * description; FormWindow, reached through Window(), holds the window's state and turns Qt's
 * events back into the form's handlers, run through Application->Dispatch. The constructor
 * publishes the property setters, then LoadDescription reads the description, lays out the
 * controls and raises OnCreate. Size setters meet in FormWindow::Resize, border setters in
 * ApplyBorder, and changes of shape in UpdateShape. Centring and fitting to the screen wait for
 * the show event, since they need a screen.
 */
#include "platform/Form.h"

#include "platform/Application.h"
#include "platform/Menu.h"
#include "platform/ModalHost.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/Color.h"
#include "platform/qt/ControlWidget.h"
#include "platform/qt/Font.h"
#include "platform/qt/FormReader.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/MenuWidgets.h"
#include "platform/qt/QtFilePath.h"

#include <QCloseEvent>
#include <QDirIterator>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QRegion>
#include <QScopedValueRollback>
#include <QScreen>

#include <algorithm>

namespace {

// Centred on the screen's free area, but never with a corner above or left of it, so that a
// window larger than the screen (at a large scale factor) keeps its title bar and menus in reach.
QPoint CentredTopLeft(const QRect& area, const QSize& size) {
    // On a 1920 by 1080 area at 0,0 the centre is 959,539. A 2000 by 600 window would start at x
    // -41, which the left edge raises to 0, and at y 239.
    const QPoint centred = area.center() - QPoint(size.width() / 2, size.height() / 2);
    return {std::max(centred.x(), area.left()), std::max(centred.y(), area.top())};
}

// The room a window's frame takes, before the desktop has framed it: a title bar and borders.
constexpr QSize kFrameAllowance(40, 80);

// A window icon from an image file, or from every image in a folder of sizes (an icon theme's
// hicolor tree), so that each place the desktop shows it gets a picture drawn for its size.
QIcon IconFrom(const QString& path) {
    if (!QFileInfo(path).isDir())
        return QIcon(path);
    QIcon icon;
    QDirIterator images(path, {"*.png", "*.svg"}, QDir::Files, QDirIterator::Subdirectories);
    while (images.hasNext())
        icon.addFile(images.next());
    return icon;
}

// The window's client area: it places its aligned controls whenever its size changes.
class TClientArea : public QWidget {
public:
    TClientArea(QWidget* parent, std::function<void()> onResize)
        : QWidget(parent), onResize_(std::move(onResize)) {}

protected:
    void resizeEvent(QResizeEvent*) override {
        // Aligning comes first because onResize_ recomputes the window's mask from where the
        // controls now stand.
        AlignControls(*this);
        onResize_();
    }

private:
    std::function<void()> onResize_;
};

// The region of widget, within top, that is not drawn in key: controls of another colour are
// kept whole; a key-coloured container keeps only its children.
QRegion OpaqueRegion(QWidget& widget, QWidget& top, const QColor& key) {
    // A widget without a control, or whose control has no colour of its own, counts as not keyed
    // and is kept whole. Rectangles are mapped to top, so regions from different depths can be
    // added together.
    const TControl* control = ControlOf(&widget);
    const bool keyed = control && control->HasColor() && ControlColor(*control) == key;
    if (!keyed)
        return QRegion(QRect(widget.mapTo(&top, QPoint(0, 0)), widget.size()));
    QRegion region;
    // Direct children only: the recursion goes deeper by itself, and stops at the first child that
    // is not keyed, whose rectangle already covers what lies inside it.
    for (QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(&top))
            region += OpaqueRegion(*child, top, key);
    return region;
}

// The local files a drag carries; none when it carries anything else as well, or a URL that
// names no local file.
std::vector<TFilePath> DroppedFiles(const QMimeData* data) {
    std::vector<TFilePath> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        const std::optional<TFilePath> file = FilePathFromFileUrl(url);
        // One bad URL empties the whole list, so two local files and a web address give no files,
        // not two. Callers take an empty list as a drag to refuse.
        if (!file)
            return {};
        files.push_back(*file);
    }
    return files;
}

} // namespace

// Built while the TForm itself is still under construction, so this constructor may keep the
// reference to the form but must not use the form's members yet.
FormWindow::FormWindow(TForm& form)
    : QMainWindow(nullptr), form_(form), client_(new TClientArea(this, [this] { UpdateShape(); })) {
    setCentralWidget(client_);
    client_->setAutoFillBackground(true);
    // The window's designed colours are its client area's; the menu bar keeps the system's, as
    // the design leaves it to the system.
    setPalette(QPalette());
}

TForm::TForm(TComponent* owner) : TControl(owner, std::make_unique<Face>(new FormWindow(*this))) {
    QWidget& client = Window().Client();
    FaceOf(*this).clientArea = &client;
    client.setPalette(DesignedPaletteFor(*this, client));
    PublishFormProperties();
}

TForm::~TForm() = default;

FormWindow& TForm::Window() const {
    return WindowOf(*this);
}

// Registers a setter for each property name a description may store. The setters capture the form
// and its window by reference, so they are valid only as long as both live.
void TForm::PublishFormProperties() {
    FormWindow& window = Window();
    Publish("Menu", [this, &window](const TPropValue& v) {
        // The menu is looked up when the value is applied, so its component must exist by then; a
        // missing name or a component of another class raises Exception.
        auto* menu = dynamic_cast<TMainMenu*>(FindComponent(v.AsText()));
        if (!menu)
            throw Exception("Menu " + v.AsText() + " not found");
        window.setMenuBar(&MenuBar(*menu));
    });
    Publish("Caption", [this](const TPropValue& v) { SetCaption(v.AsText()); });
    Publish("BorderIcons", [this](const TPropValue& v) {
        // The system menu is put in whatever the set says: a set with only biMinimize gives 1 | 2
        // = 3.
        SetBorderIcons(biSystemMenu | (v.Contains("biMinimize") ? biMinimize : 0) |
                       (v.Contains("biMaximize") ? biMaximize : 0));
    });
    Publish("BorderStyle", [this](const TPropValue& v) {
        const std::string& style = v.AsText();
        // A style other than these two, bsSizeable included, makes the window sizeable.
        SetBorderStyle(style == "bsSingle"   ? TFormBorderStyle::bsSingle
                       : style == "bsDialog" ? TFormBorderStyle::bsDialog
                                             : TFormBorderStyle::bsSizeable);
    });
    Publish("Constraints", [&window](const TPropValue& v) { window.ApplyConstraints(v); });
    Publish("Left", [&window](const TPropValue& v) {
        window.move(static_cast<int>(v.AsInt()), window.y());
    });
    Publish("Top", [&window](const TPropValue& v) {
        window.move(window.x(), static_cast<int>(v.AsInt()));
    });
    Publish("Width", [this](const TPropValue& v) { SetWidth(static_cast<int>(v.AsInt())); });
    Publish("Height", [this](const TPropValue& v) { SetHeight(static_cast<int>(v.AsInt())); });
    Publish("ClientWidth",
            [this](const TPropValue& v) { SetClientWidth(static_cast<int>(v.AsInt())); });
    Publish("ClientHeight",
            [this](const TPropValue& v) { SetClientHeight(static_cast<int>(v.AsInt())); });
    Publish("Color", [this](const TPropValue& v) {
        FaceOf(*this).hasColor = true;
        FaceOf(*this).color = ColorFromValue(v);
        ApplyColor();
    });
    Publish("Font",
            [&window](const TPropValue& v) { window.setFont(DesignedFont(v, window.font())); });
    Publish("Icon", [&window](const TPropValue& v) {
        window.setWindowIcon(IconFrom(AnsiToQString(v.AsText())));
    });
    Publish("Position", [this](const TPropValue& v) {
        SetPosition(v.AsText() == "poScreenCenter" ? TPosition::poScreenCenter
                                                   : TPosition::poDesigned);
    });
    Publish("TransparentColor", [this](const TPropValue& v) { SetTransparentColor(v.AsBool()); });
    Publish("TransparentColorValue",
            [&window](const TPropValue& v) { window.transparentKey = ColorFromValue(v); });
}

std::string TForm::Caption() const {
    return QStringToAnsi(Window().windowTitle());
}

void TForm::SetCaption(const std::string& caption) {
    Window().setWindowTitle(AnsiToQString(caption));
}

int TForm::ClientWidth() const {
    return Window().Client().width();
}

int TForm::ClientHeight() const {
    return Window().Client().height();
}

void TForm::SetClientSize(int width, int height) {
    Window().SetClientSize(width, height);
}

void FormWindow::SetClientSize(int width, int height) {
    // The window's height includes the menu bar, the client's does not: a client height of 300
    // under a 22-pixel bar needs a window 322 high. The bar is fixed at the height counted here,
    // so that the layout cannot give it another and change the client's share.
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    if (menuWidget())
        menuWidget()->setFixedHeight(menuHeight);
    Resize(width, height + menuHeight);
    // The layout may place the client only later, when the window is shown. Sizing it now lets
    // ClientWidth() and ClientHeight() answer correctly at once, which SetClientWidth and
    // SetClientHeight rely on to keep the other dimension.
    client_->resize(width, height);
}

void TForm::SetWidth(int width) {
    // The frame is added to the current height because SetOuterSize takes it off again, so the
    // height stays as it was. With a height of 300, SetWidth(408) passes 408 by 327 and arrives at
    // 400 by 300.
    Window().SetOuterSize(width, Window().height() + kFrameHeight);
}

void TForm::SetHeight(int height) {
    Window().SetOuterSize(Window().width() + kFrameWidth, height);
}

void FormWindow::SetOuterSize(int width, int height) {
    Resize(std::max(width - TForm::kFrameWidth, 0), std::max(height - TForm::kFrameHeight, 0));
}

void FormWindow::Resize(int width, int height) {
    // A fixed window has equal minimum and maximum sizes, and a plain resize would be held to
    // them; setFixedSize moves both limits along with the size.
    if (fixedBorder)
        setFixedSize(width, height);
    else
        resize(width, height);
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    // Either icon is enough to keep the pair: ApplyBorder then asks for both the minimise and the
    // maximise button.
    Window().systemMenuOnly = !(icons & (biMinimize | biMaximize));
    Window().ApplyBorder();
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    Window().fixedBorder = style != TFormBorderStyle::bsSizeable;
    Window().ApplyBorder();
}

void TForm::SetPosition(TPosition position) {
    // Read when the window is shown, so setting it does not move a window already on the screen.
    Window().centred = position == TPosition::poScreenCenter;
}

// The colour is the client area's ground only: the menu bar and the controls keep their own.
void TForm::ApplyColor() {
    QWidget& client = Window().Client();
    client.setPalette(DesignedPaletteFor(*this, client));
}

// Stored limits are outer sizes, so the frame is taken off: a MinWidth of 408 becomes 400. A limit
// that is absent or not above zero means none, which is 0 for a minimum and Qt's largest widget
// size for a maximum. The maximum is also remembered, for LiftMaximumSize to put back.
void FormWindow::ApplyConstraints(const TPropValue& limits) {
    auto limit = [&](const char* name, int frame, int fallback) {
        const TPropValue* v = limits.Field(name);
        return v && v->AsInt() > 0 ? static_cast<int>(v->AsInt()) - frame : fallback;
    };
    setMinimumSize(limit("MinWidth", TForm::kFrameWidth, 0),
                   limit("MinHeight", TForm::kFrameHeight, 0));
    designedMaximum_ = QSize(limit("MaxWidth", TForm::kFrameWidth, QWIDGETSIZE_MAX),
                             limit("MaxHeight", TForm::kFrameHeight, QWIDGETSIZE_MAX));
    setMaximumSize(designedMaximum_);
}

void TForm::LiftMaximumSize(bool lifted) {
    Window().LiftMaximumSize(lifted);
}

void FormWindow::LiftMaximumSize(bool lifted) {
    if (lifted) {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        return;
    }
    if (designedMaximum_.isEmpty())
        return; // no limit was set
    // The window leaves the maximised state before the limit returns, so that the limit shrinks an
    // ordinary window rather than one still marked as maximised.
    if (isMaximized())
        showNormal();
    setMaximumSize(designedMaximum_);
}

// Rebuilds the window flags from systemMenuOnly and fixedBorder together, so set those first. Qt
// hides a window whose flags change; a form already on the screen has to be shown again
// afterwards.
void FormWindow::ApplyBorder() {
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
    if (!systemMenuOnly)
        flags |= Qt::WindowMinMaxButtonsHint;
    if (fixedBorder)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    setWindowFlags(flags);
    if (fixedBorder)
        setFixedSize(size());
}

void TForm::Show() {
    Window().ShowActive();
}

void FormWindow::ShowActive() {
    // Shown first, since raising and activating have an effect only on a visible window.
    show();
    raise();
    activateWindow();
}

void TForm::Close() {
    // The close query may refuse, so a caller cannot take the window as closed on return.
    Window().close();
}

void TForm::ShowModal() {
    // The flag returns to its earlier value even when RunModal leaves by an exception.
    const QScopedValueRollback<bool> showing(shownModally_, true);
    ModalHost().RunModal(*this);
}

bool TForm::Active() const {
    return Window().isActiveWindow();
}

bool TForm::Showing() const {
    return Window().isVisible();
}

bool TForm::TransparentColor() const {
    return Window().transparent;
}

void TForm::SetTransparentColor(bool on) {
    Window().transparent = on;
    Window().UpdateShape();
}

// Sets the window's mask, in window coordinates: the controls not drawn in the key colour, the
// menu bar, and the whole client area unless its own ground is the key. With transparency off the
// mask is removed, and the window is a plain rectangle again.
void FormWindow::UpdateShape() {
    if (!transparent) {
        clearMask();
        return;
    }
    QRegion shape;
    for (QWidget* child : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(this))
            shape += OpaqueRegion(*child, *this, transparentKey);
    if (ControlColor(form_) != transparentKey)
        shape += QRect(client_->mapTo(this, QPoint(0, 0)), client_->size());
    if (menuWidget())
        shape += menuWidget()->geometry();
    setMask(shape);
}

void TForm::SetCloseKeys(bool escape, bool enter) {
    Window().closesOnEscape = escape;
    Window().closesOnEnter = enter;
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier is disregarded so that the keypad's Enter counts as plain; with Shift,
    // Ctrl or Alt held, the key goes on to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool escape = event->key() == Qt::Key_Escape && closesOnEscape;
    const bool enter =
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && closesOnEnter;
    if (plain && (escape || enter)) {
        event->accept();
        form_.Close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void FormWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Tested here and again on each move, by the same rule as the drop, so that the pointer does
    // not promise a drop that dropEvent would refuse.
    if (form_.onDropFiles_ && !DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void FormWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (form_.onDropFiles_ && !DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void FormWindow::dropEvent(QDropEvent* event) {
    // The paths are copied out now, because the drag's data lasts only as long as the event, while
    // the handler runs later from the event loop. With the window as its context, the queued call
    // is dropped if the window is destroyed first.
    const std::vector<TFilePath> files = DroppedFiles(event->mimeData());
    if (!form_.onDropFiles_ || files.empty())
        return;
    event->acceptProposedAction();
    // The drop ends before the handler runs, so that a question it asks does not hold up the
    // program the files came from.
    QMetaObject::invokeMethod(
        this, [this, files] { Application->Dispatch([&] { form_.onDropFiles_(&form_, files); }); },
        Qt::QueuedConnection);
}

void TForm::BindEvent(const std::string& event, const THandler& handler) {
    if (event == "OnCreate")
        onCreate_ = HandlerAs<TNotifyEvent>(handler, event);
    else if (event == "OnDropFiles") {
        onDropFiles_ = HandlerAs<TDropFilesEvent>(handler, event);
        // Drops are switched on together with the handler, as a widget that does not accept them
        // gets no drag events.
        Window().setAcceptDrops(true);
    } else if (event == "OnCloseQuery")
        onCloseQuery_ = HandlerAs<TCloseQueryEvent>(handler, event);
    else if (event == "OnActivate")
        onActivate_ = HandlerAs<TNotifyEvent>(handler, event);
    else
        TControl::BindEvent(event, handler);
}

void TForm::LoadDescription(const std::string& resource, const THandlerTable& handlers) {
    ReadFormDescription(*this, resource, handlers);
    // Fields are bound before Loaded and OnCreate run, so both may use them.
    BindComponents();
    // A copy of the list, so that a Loaded which adds or removes components does not upset the
    // loop.
    const std::vector<TComponent*> components = Components();
    for (TComponent* component : components)
        component->Loaded();
    // Aligned only after Loaded has run on the components, and before OnCreate, which therefore
    // finds the controls in place.
    AlignControls(Window().Client());
    ApplyTabOrder(Window().Client());
    if (onCreate_)
        Application->Dispatch([&] { onCreate_(this); });
}

void TForm::SetBusy(bool busy) {
    // A control with a cursor of its own keeps showing that one, busy or not.
    if (busy)
        Window().setCursor(Qt::BusyCursor);
    else
        Window().unsetCursor();
}

void FormWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Qt sends this event both when the window gains and when it loses activation; the test of
    // isActiveWindow leaves only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && form_.onActivate_)
        Application->Dispatch([this] { form_.onActivate_(&form_); });
}

void FormWindow::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    // When Dispatch returns false the window stays open, whatever canClose was set to before that.
    // Without a handler the window closes unasked.
    if (form_.onCloseQuery_ &&
        !Application->Dispatch([&] { form_.onCloseQuery_(&form_, canClose); }))
        canClose = false;
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    // Sent only for an accepted close. Qt hides the window after this event, so Closed comes
    // before Hidden.
    emit Closed();
}

void FormWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // Also sent when the window is hidden without a close, in which case no close query has run.
    emit Hidden();
}

void TForm::KeepClearOf(int top, int bottom) {
    Window().KeepClearOf(top, bottom);
}

void FormWindow::KeepClearOf(int top, int bottom) {
    const QRect frame = frameGeometry();
    // QRect's bottom() is the last line inside the frame, whereas the parameter bottom is the
    // first line past the span, hence < for one and >= for the other.
    if (!isVisible() || frame.bottom() < top || frame.top() >= bottom)
        return;
    const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    const int below = bottom;
    const int above = top - frame.height();
    // With a screen 1080 high and a window of 200, a span from 100 to 150 puts the window at 150,
    // as 350 fits. A span from 900 to 950 would need 1150, so it goes above, at 700. The room's
    // top bounds that, even if the window then still covers part of the span.
    const int y = below + frame.height() <= room.bottom() + 1 ? below : std::max(above, room.top());
    move(frame.left(), y);
}

void TForm::PlaceBeside(const TForm& other) {
    Window().PlaceBeside(other.Window());
}

void FormWindow::PlaceBeside(const FormWindow& other) {
    const QRect beside = other.frameGeometry();
    const QSize size = frameGeometry().size();
    const QScreen* shown = other.screen() ? other.screen() : screen();
    const QRect room = shown ? shown->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    // On a screen 1920 wide with a window of 500: beside one at 100 to 899 it goes to 900. Beside
    // one at 1000 to 1799 the right would need 2300, so it goes left, to 500. Beside one at 300 to
    // 1799 neither side has room, and it ends at 1420, overlapping.
    int x = beside.right() + 1;
    if (x + size.width() > room.right() + 1)
        x = beside.left() - size.width() >= room.left() ? beside.left() - size.width()
                                                        : room.right() + 1 - size.width();
    // The upper bound is raised to the room's top for a window taller than the room, since
    // std::clamp requires that its bounds are not reversed.
    const int y = std::clamp(beside.top(), room.top(),
                             std::max(room.top(), room.bottom() + 1 - size.height()));
    move(std::max(x, room.left()), y);
}

void FormWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (centred && !placed_) {
        // Centring happens once, so a window hidden and shown again stays where the user left it.
        placed_ = true;
        if (QScreen* screen = this->screen()) {
            // Fitted before it is moved, so that the centring uses the final size.
            FitInto(screen->availableGeometry().size());
            move(CentredTopLeft(screen->availableGeometry(), frameGeometry().size()));
        }
    }
    UpdateShape();
}

// A window larger than the screen's free room (a small screen, a large scale) would put its title
// bar or its edges out of reach: it starts as large as the room allows, as the file dialog does,
// never below its designed minimum; what it then lacks, the grid scrolls for.
void FormWindow::FitInto(const QSize& room) {
    // Before the desktop has framed the window the two sizes are equal and the difference is
    // empty, so the allowance stands in. In a room of 1024 by 768 that leaves 984 by 688, and a
    // window of 1200 by 600 becomes 984 by 600. The minimum is applied last and wins, which also
    // leaves a fixed-size window as it is.
    const QSize framed = frameGeometry().size() - size();
    const QSize frame = framed.isEmpty() ? kFrameAllowance : framed;
    const QSize fitted = size().boundedTo(room - frame).expandedTo(minimumSize());
    if (fitted != size())
        resize(fitted);
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    UpdateShape();
}
