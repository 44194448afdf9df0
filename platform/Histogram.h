// The counts of the 256 byte values as bars on a logarithmic scale, so that a value that occurs
// once still shows beside one that occurs a billion times; drawn in the desktop theme's colours.
// A click on a bar tells its value; the mouse over a bar tells its count in a tooltip.
#pragma once

#include "platform/Control.h"

#include <array>
#include <cstdint>
#include <functional>

class THistogram : public TControl {
public:
    explicit THistogram(TComponent* owner);

    void SetCounts(const std::array<uint64_t, 256>& counts);
    // The value drawn marked, as the table's chosen row; -1 for none.
    void SetMarked(int value);
    // The value whose bar lies at x, 0 to 255.
    int ValueAt(int x) const;
    // The height in pixels of value's bar; 0 only for a value that does not occur.
    int BarHeight(int value) const;

    std::function<void(int value)> OnChoose;

private:
    // The bars on the screen are platform/'s.
    class Widget;
    Widget& Bars() const;

    std::array<uint64_t, 256> counts_{};
    int marked_ = -1;
};
