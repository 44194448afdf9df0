// Colour words: 0x00BBGGRR values and the named system colours of the descriptions.
#pragma once

#include "platform/PropValue.h"

#include <QColor>

#include <cstdint>

QColor ColorFromWord(int64_t bgr);
int64_t WordFromColor(const QColor& color);
// A number or a name such as clSilver, clGray, clBtnFace, clWindowText.
QColor ColorFromValue(const TPropValue& value);
