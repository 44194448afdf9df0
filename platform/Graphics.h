// The drawing vocabulary the system speaks in without Qt: colours as 0x00BBGGRR words with the
// named ones, font styles, and the shapes and pens of TShape.
#pragma once

#include <cstdint>

// A colour word: 0x00BBGGRR, or a system colour (clSystemColor with the colour's index).
enum TColor : int32_t {
    clBlack = 0x000000,
    clNavy = 0x800000,
    clBlue = 0xFF0000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clWhite = 0xFFFFFF,
    clSystemColor = -0x1000000,
    clWindow = clSystemColor | 5,
    clWindowText = clSystemColor | 8,
    clBtnFace = clSystemColor | 15,
};

// A set of font styles; 0 is regular.
using TFontStyles = uint8_t;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;

enum class TShapeType : uint8_t { stRectangle, stCircle };
enum class TPenStyle : uint8_t { psSolid, psClear };
