// Finds the largest pixel size at which a short text fits a width, measuring it from tables of
// character advances made once per size, so that a text changed often is measured cheaply.
#pragma once

#include <QFont>

#include <map>
#include <vector>

class QString;

class TextFit {
public:
    // The largest size from smallest to base's own at which text fits room pixels; smallest when
    // none does.
    int PixelSize(const QFont& base, const QString& text, qreal room, int smallest);
    // Whether text fits room pixels at smallest pixels or larger.
    bool Fits(const QFont& base, const QString& text, qreal room, int smallest);

private:
    qreal Width(const QFont& base, int pixels, const QString& text);

    QFont font_;                                 // the base the tables were made for
    std::map<int, std::vector<qreal>> advances_; // by pixel size, of the characters 0 to 127
};
