// Colour words: 0x00BBGGRR values and the named system colours of the descriptions.
#pragma once

#include "platform/Graphics.h"
#include "platform/PropValue.h"

#include <QColor>

#include <cstdint>

QColor ColorFromWord(int64_t bgr);
// A colour word or one of the system colours.
QColor ColorFromTColor(TColor color);
// A number or a name such as clSilver, clGray, clBtnFace, clWindowText.
QColor ColorFromValue(const TPropValue& value);
