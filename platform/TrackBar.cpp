/*
 * Keeps a 64-bit range and position and mirrors them onto a QSlider whose values run from 0 to the
 * width of the range, or over a fixed number of steps when the range is too wide. position_ is the
 * value that counts: a program setting writes the fields first, and SyncSlider then moves the Qt
 * slider with its signals blocked. A user's move comes the other way, through the slider's signals
 * into NotifyUser, which raises OnChanging, stores the position and raises OnChange.
 */
#include "platform/TrackBar.h"

#include "platform/Application.h"
#include "platform/qt/ControlWidget.h"

#include <QKeyEvent>
#include <QSlider>

#include <algorithm>
#include <limits>

namespace {
// Slider steps used when the range is wider than the Qt slider can hold.
constexpr int kScaledSteps = 1 << 30;
// A range up to 1073741823 wide maps one unit to one slider step; anything wider goes through the
// scaling in ToSlider and FromSlider.
constexpr uint64_t kWidestDirectRange = std::numeric_limits<int>::max() / 2;
} // namespace

// A trackbar's keys: Down and Page Down move towards the maximum, Up and Page Up towards the
// minimum (Qt's slider has it the other way round for Up and Page Up).
class TTrackBar::Widget : public QSlider {
public:
    Widget() : QSlider(Qt::Horizontal) {}

protected:
    // The keys go through triggerAction and not straight to the position, so that they raise
    // actionTriggered and reach OnUserAction as a click in the channel does.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Down:
            triggerAction(SliderSingleStepAdd);
            break;
        case Qt::Key_Up:
            triggerAction(SliderSingleStepSub);
            break;
        case Qt::Key_PageDown:
            triggerAction(SliderPageStepAdd);
            break;
        case Qt::Key_PageUp:
            triggerAction(SliderPageStepSub);
            break;
        default:
            QSlider::keyPressEvent(event);
            return;
        }
        event->accept();
    }
};

TTrackBar::Widget& TTrackBar::Slider() const {
    return ControlWidgetAs<Widget>(*this);
}

TTrackBar::TTrackBar(TComponent* owner) : TControl(owner, std::make_unique<Face>(new Widget)) {
    PublishControlProperties();
    Publish("Orientation", [this](const TPropValue& v) {
        Slider().setOrientation(v.AsText() == "trVertical" ? Qt::Vertical : Qt::Horizontal);
    });
    Publish("Max", [this](const TPropValue& v) { SetMax(v.AsInt()); });
    Publish("Min", [this](const TPropValue& v) { SetMin(v.AsInt()); });
    Publish("LineSize", [this](const TPropValue& v) {
        lineSize_ = v.AsInt();
        SyncSlider();
    });
    Publish("PageSize", [this](const TPropValue& v) {
        pageSize_ = v.AsInt();
        SyncSlider();
    });
    Publish("Frequency",
            [this](const TPropValue& v) { Slider().setTickInterval(static_cast<int>(v.AsInt())); });
    Publish("Position", [this](const TPropValue& v) { SetPosition(v.AsInt()); });
    Publish("SelEnd", [](const TPropValue& v) { (void)v.AsInt(); });
    Publish("SelStart", [](const TPropValue& v) { (void)v.AsInt(); });
    Publish("TickMarks", [](const TPropValue& v) { (void)v.AsText(); });
    Publish("TickStyle", [this](const TPropValue& v) {
        Slider().setTickPosition(v.AsText() == "tsNone" ? QSlider::NoTicks : QSlider::TicksBelow);
    });
    Slider().setFocusPolicy(Qt::StrongFocus);
    SyncSlider();
    QSlider* slider = &Slider();
    QObject::connect(slider, &QAbstractSlider::actionTriggered, slider,
                     [this](int a) { OnUserAction(a); });
    // The slider is also the context object of these connections, so they end when it is
    // destroyed.
    QObject::connect(slider, &QAbstractSlider::valueChanged, slider,
                     [this](int v) { OnValueChanged(v); });
    // The release of the thumb is notified with the position unchanged, so OnChange follows it
    // even when nothing moved.
    QObject::connect(slider, &QAbstractSlider::sliderReleased, slider,
                     [this] { NotifyUser(position_); });
}

// Offsets from the minimum are taken as unsigned: a range may span all 64-bit values.
uint64_t TTrackBar::OffsetOf(int64_t position) const {
    // Both values are converted before the subtraction, because unsigned arithmetic wraps where
    // signed would overflow. With min_ at -5, position 3 gives 8.
    return static_cast<uint64_t>(position) - static_cast<uint64_t>(min_);
}

bool TTrackBar::Scaled() const {
    return OffsetOf(max_) > kWidestDirectRange;
}

int TTrackBar::ToSlider(int64_t position) const {
    if (!Scaled())
        return static_cast<int>(OffsetOf(position));
    // The product needs 128 bits: an offset may take 64 and the step count adds 30 more. In a
    // range 2^32 wide, the offset 2^31 gives step 2^29, the middle of the slider.
    const auto offset = static_cast<unsigned __int128>(OffsetOf(position));
    return static_cast<int>(offset * kScaledSteps / OffsetOf(max_));
}

// The inverse of ToSlider, exact only when unscaled. Both divisions round down, so in a range 2^32
// wide, where a step is 4 units, offset 7 becomes step 1 and comes back as 4. This is why
// position_ is kept apart from the slider's value.
int64_t TTrackBar::FromSlider(int value) const {
    const auto steps = static_cast<unsigned __int128>(std::max(value, 0));
    const auto offset = Scaled() ? steps * OffsetOf(max_) / kScaledSteps : steps;
    return static_cast<int64_t>(static_cast<uint64_t>(min_) + static_cast<uint64_t>(offset));
}

void TTrackBar::SyncSlider() {
    // Without the blocker the calls below would raise valueChanged and actionTriggered, and the
    // program's own setting would be notified as a user's move.
    const QSignalBlocker blocker(Slider());
    Slider().setRange(0, ToSlider(max_));
    // Qt's steps only have to be valid ints, hence the bounds. How far a key really moves is
    // worked out by WantedPosition from lineSize_ and pageSize_.
    Slider().setSingleStep(Scaled() ? 1
                                    : static_cast<int>(std::clamp<int64_t>(lineSize_, 1, 1 << 20)));
    Slider().setPageStep(Scaled() ? 1
                                  : static_cast<int>(std::clamp<int64_t>(pageSize_, 1, 1 << 20)));
    Slider().setSliderPosition(ToSlider(position_));
    Slider().setValue(ToSlider(position_));
}

void TTrackBar::SetMin(int64_t min) {
    if (min > max_)
        return;
    // A minimum raised past the position takes the position along: from 3, SetMin(5) moves it to
    // 5.
    const int64_t position = std::max(position_, min);
    // Asked before min_ is written, so an exception from OnChanging leaves both the range and the
    // position untouched.
    AskBeforeMoving(position);
    min_ = min;
    ChangePosition(position);
}

void TTrackBar::SetMax(int64_t max) {
    if (max < min_)
        return;
    const int64_t position = std::min(position_, max);
    AskBeforeMoving(position);
    max_ = max;
    ChangePosition(position);
}

void TTrackBar::SetPosition(int64_t position) {
    // Clamped before the comparison, so asking for 50 when the position is already at a maximum of
    // 10 raises no event.
    position = std::clamp(position, min_, max_);
    AskBeforeMoving(position);
    ChangePosition(position);
}

void TTrackBar::AskBeforeMoving(int64_t position) {
    if (position != position_)
        RaiseChanging();
}

void TTrackBar::ChangePosition(int64_t position) {
    const bool changed = position != position_;
    position_ = position;
    // Needed even when the position stays, because SetMin and SetMax have just changed the range.
    // It comes before OnChange so that the handler finds the slider up to date.
    SyncSlider();
    if (changed)
        RaiseChange();
}

int64_t TTrackBar::Stepped(int64_t delta) const {
    int64_t moved = 0;
    // When the sum leaves 64 bits, the sign of delta tells which end was passed. Otherwise the
    // clamp does it: 9 plus 2 in a range of 0 to 10 gives 10.
    if (__builtin_add_overflow(position_, delta, &moved))
        return delta < 0 ? min_ : max_;
    return std::clamp(moved, min_, max_);
}

// Steps and ends are reckoned from the 64-bit fields, so they stay exact in a scaled range. A drag
// falls to the default case, which reads the slider back and is as coarse as its steps.
int64_t TTrackBar::WantedPosition(int action) const {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return Stepped(lineSize_);
    case QAbstractSlider::SliderSingleStepSub:
        return Stepped(-lineSize_);
    case QAbstractSlider::SliderPageStepAdd:
        return Stepped(pageSize_);
    case QAbstractSlider::SliderPageStepSub:
        return Stepped(-pageSize_);
    case QAbstractSlider::SliderToMinimum:
        return min_;
    case QAbstractSlider::SliderToMaximum:
        return max_;
    default:
        return std::clamp(FromSlider(Slider().sliderPosition()), min_, max_);
    }
}

// Qt emits actionTriggered after it has moved the slider position but before it takes that as the
// value, so the position NotifyUser sets here is the one Qt adopts.
void TTrackBar::OnUserAction(int action) {
    NotifyUser(WantedPosition(action));
}

void TTrackBar::NotifyUser(int64_t position) {
    const bool allowed = Application->Dispatch([this] { RaiseChanging(); });
    if (allowed)
        position_ = position;
    // Done whether the move was allowed or not: after a failed OnChanging it puts the thumb back
    // on the old position.
    Slider().setSliderPosition(ToSlider(position_));
    if (allowed)
        Application->Dispatch([this] { RaiseChange(); });
}

// The stand-in's own changes leave the value at the position's step (the program's settings
// block the signal, and a user action has already been notified), so any other value comes from
// outside and is notified as a user's move. The slider's own signals stay quiet meanwhile: its
// thumb, put back on the position's step, is no second move.
void TTrackBar::OnValueChanged(int value) {
    if (value == ToSlider(position_))
        return;
    const QSignalBlocker quiet(Slider());
    NotifyUser(std::clamp(FromSlider(value), min_, max_));
}

void TTrackBar::RaiseChange() {
    if (onChange_)
        onChange_(this);
}

void TTrackBar::RaiseChanging() {
    if (onChanging_)
        onChanging_(this);
}

void TTrackBar::BindEvent(const std::string& event, const THandler& handler) {
    if (event == "OnChange")
        onChange_ = HandlerAs<TNotifyEvent>(handler, event);
    else if (event == "OnChanging")
        onChanging_ = HandlerAs<TNotifyEvent>(handler, event);
    else
        TControl::BindEvent(event, handler);
}
