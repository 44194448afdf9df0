// What the grid draws for a cell's text: a character that prints and that the font holds is drawn
// as itself; any other (a control byte, a format character, one the font lacks) as a dimmed
// stand-in that the font holds, so no cell shows a box. The cell's text keeps the character.
#pragma once

#include <QFont>
#include <QString>

#include <vector>

struct CellGlyphs {
    QString text;             // what is drawn, one character for each of the cell's
    std::vector<bool> dimmed; // which of them are stand-ins
};

CellGlyphs GlyphsFor(const QString& text, const QFont& font);
