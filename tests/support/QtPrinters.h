// How GoogleTest shows Qt values in its messages and in the tests' names: a QString as its text
// in quotes, not as the bytes of the object.
#pragma once

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
