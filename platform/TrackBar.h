// The slider: a 64-bit range and position shown on a Qt slider, with the change event.
#pragma once

#include "platform/Control.h"

#include <cstdint>

// A program setting of the position is clamped into the range and raises OnChange, before it
// returns, only when it changes the position. A maximum below the minimum is refused. Every
// scroll notification of the user (drag steps, keys, clicks in the channel, the release of the
// thumb) raises OnChange, changed or not. OnChanging runs before each of these OnChange events
// and before any change of the position; a handler that fails keeps the slider where it was, and
// no OnChange follows (a program setting gets the error). A change of the Qt slider's value that
// the stand-in did not make (a screen reader through the accessibility interface) is notified
// as a user's move. Ranges wider than the Qt slider's are scaled onto it for dragging, while
// keys keep one-unit precision.
class TTrackBar : public TControl {
public:
    explicit TTrackBar(TComponent* owner);

    int64_t Min() const { return min_; }
    int64_t Max() const { return max_; }
    int64_t Position() const { return position_; }
    void SetMin(int64_t min);
    void SetMax(int64_t max);
    void SetPosition(int64_t position);

    void BindEvent(const std::string& event, const THandler& handler) override;

private:
    class Widget;
    Widget& Slider() const;
    uint64_t OffsetOf(int64_t position) const;
    bool Scaled() const;
    int ToSlider(int64_t position) const;
    int64_t FromSlider(int value) const;
    void SyncSlider();
    void ChangePosition(int64_t position);
    // The position a key or channel click asks for, clamped without overflow.
    int64_t Stepped(int64_t delta) const;
    int64_t WantedPosition(int action) const;
    void OnUserAction(int action);
    void OnValueChanged(int value);
    void RaiseChange();
    void RaiseChanging();
    // Runs OnChanging when the position is about to change; its error leaves all as it was.
    void AskBeforeMoving(int64_t position);
    // A user's scroll notification: OnChanging, then the move and OnChange.
    void NotifyUser(int64_t position);

    int64_t min_ = 0;
    int64_t max_ = 10;
    int64_t position_ = 0;
    int64_t lineSize_ = 1;
    int64_t pageSize_ = 2;
    TNotifyEvent onChange_;
    TNotifyEvent onChanging_;
};
