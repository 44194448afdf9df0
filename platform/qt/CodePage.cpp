/*
 * Converts between Windows-1252 bytes and Qt strings, one unit at a time through a table for bytes
 * 0x80 to 0x9F; the other bytes equal their Unicode numbers. Long texts are first scanned for
 * non-ASCII characters, and pure ASCII ones skip the table.
 */
#include "platform/qt/CodePage.h"

#include "storage/Windows1252.h"

#include <cstddef>

namespace {

constexpr const auto& kHighControls = kWindows1252High;

char16_t ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

// Reverses ToUnicode by searching the table for the unit: a match at index 5 gives byte 0x85. A
// unit found neither there nor in the identical ranges becomes "?".
char ToAnsi(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == unit)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

namespace {
bool Ascii(const char* text, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}
} // namespace

// Texts of plain ASCII, where the code page and Latin-1 agree, take Qt's own fast conversions.
QString AnsiToQString(const std::string& text) {
    if (text.size() > 4096 && Ascii(text.data(), text.size()))
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    // The buffer starts uninitialized, so the loop must write each position; one byte gives
    // exactly one QChar, which keeps the sizes equal.
    QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* out = result.data();
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = QChar(ToUnicode(static_cast<unsigned char>(text[i])));
    return result;
}

std::string QStringToAnsi(const QString& text) {
    if (text.size() > 4096) {
        bool ascii = true;
        for (const QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            const QByteArray latin = text.toLatin1();
            return {latin.constData(), static_cast<size_t>(latin.size())};
        }
    }
    std::string result;
    result.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // c keeps the high surrogate while the index skips the low one; an unpaired surrogate also
        // gives one "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // one character outside the code page, one "?"
        result.push_back(ToAnsi(c.unicode()));
    }
    return result;
}
