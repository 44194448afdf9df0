// The overview strip as screen readers find it: a list whose items are its regions, each named
// by its offsets and kind, and placed where its bands are drawn.
#pragma once

class QAccessibleInterface;
class TOverviewStrip;

QAccessibleInterface* NewAccessibleStrip(TOverviewStrip& strip);
