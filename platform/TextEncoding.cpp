#include "platform/TextEncoding.h"

#include "platform/qt/CodePage.h"

#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdio>
#include <optional>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::optional<QStringDecoder> DecoderFor(const std::string& name) {
    // A byte order mark is a character on the page like any other.
    QStringDecoder decoder(name.c_str(), QStringConverter::Flag::ConvertInitialBom);
    if (!decoder.isValid())
        return std::nullopt;
    return decoder;
}

std::vector<char32_t> CodePoints(const QString& text) {
    std::vector<char32_t> points;
    for (const char32_t point : text.toUcs4())
        points.push_back(point);
    return points;
}

// Gives the bytes from first to last (inclusive) what one step of the decoder gave: one
// character over them all, or, when it gave several, the last ones to the last bytes each and the
// first over the rest; a replacement character marks its bytes invalid.
void Assign(const std::vector<char32_t>& points, size_t first, size_t last,
            std::vector<TReadByte>& out) {
    const size_t bytes = last - first + 1;
    const size_t alone = std::min(points.size(), bytes) - 1; // characters of one byte each
    const size_t lead = bytes - alone;
    auto put = [&](size_t at, size_t count, char32_t point) {
        const bool invalid = point == kReplacement;
        out[at] = {invalid ? 0 : point, invalid ? TByteRole::Invalid : TByteRole::Begins};
        for (size_t i = 1; i < count; ++i)
            out[at + i] = {0, invalid ? TByteRole::Invalid : TByteRole::Continues};
    };
    put(first, lead, points[points.size() - 1 - alone]);
    for (size_t i = 0; i < alone; ++i)
        put(first + lead + i, 1, points[points.size() - alone + i]);
}

// The length of the UTF-8 sequence that bytes begin with and its character, or 0 when they begin
// none (a stray continuation, an overlong form, a surrogate, past U+10FFFF, or cut short).
// Qt's decoder, fed byte by byte, keeps what follows a broken sequence to itself, so UTF-8 is
// read here, by the standard's rules, and checked against Qt's reading of whole texts.
size_t Utf8Sequence(std::span<const uint8_t> bytes, char32_t& point) {
    const uint8_t lead = bytes[0];
    const size_t length = lead < 0x80   ? 1
                          : lead < 0xC2 ? 0
                          : lead < 0xE0 ? 2
                          : lead < 0xF0 ? 3
                          : lead < 0xF5 ? 4
                                        : 0;
    if (length == 0 || length > bytes.size())
        return 0;
    point = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;
        point = point << 6 | (bytes[i] & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kLeast[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return length;
}

void ReadUtf8(std::span<const uint8_t> bytes, std::vector<TReadByte>& out) {
    for (size_t i = 0; i < bytes.size();) {
        char32_t point = 0;
        const size_t length = Utf8Sequence(bytes.subspan(i), point);
        if (length == 0) {
            out[i++] = {0, TByteRole::Invalid};
            continue;
        }
        out[i] = {point, TByteRole::Begins};
        for (size_t k = 1; k < length; ++k)
            out[i + k] = {0, TByteRole::Continues};
        i += length;
    }
}

// UTF-16 units from the first byte on, a surrogate pair one character over its four bytes; a lone
// surrogate and a unit cut short are invalid.
void ReadUtf16(std::span<const uint8_t> bytes, bool bigEndian, std::vector<TReadByte>& out) {
    auto unit = [&](size_t at) -> char32_t {
        return bigEndian ? bytes[at] << 8 | bytes[at + 1] : bytes[at + 1] << 8 | bytes[at];
    };
    for (size_t i = 0; i + 1 < bytes.size();) {
        const char32_t first = unit(i);
        size_t length = 2;
        char32_t point = first;
        if (first >= 0xD800 && first <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) <= 0xDFFF) {
            point = 0x10000 + ((first - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            length = 4;
        } else if (first >= 0xD800 && first <= 0xDFFF) {
            out[i] = out[i + 1] = {0, TByteRole::Invalid};
            i += 2;
            continue;
        }
        out[i] = {point, TByteRole::Begins};
        for (size_t k = 1; k < length; ++k)
            out[i + k] = {0, TByteRole::Continues};
        i += length;
    }
}

std::vector<char32_t> Decoded(const std::string& name, std::initializer_list<uint8_t> bytes,
                              bool& waits) {
    std::optional<QStringDecoder> decoder = DecoderFor(name);
    const std::string text(bytes.begin(), bytes.end());
    std::vector<char32_t> points = CodePoints(decoder->decode(QByteArrayView(text)));
    waits = points.empty();
    return points;
}

} // namespace

TTextEncoding::TTextEncoding(const std::string& name) : name_(name) {
    known_ = DecoderFor(name).has_value();
    if (!known_ || name == "UTF-8" || name == "UTF-16LE" || name == "UTF-16BE")
        return;
    // An encoding whose characters take one byte, or one lead byte and one more, is read through
    // tables; any other byte by byte through the decoder.
    std::vector<TReadByte> table(256);
    std::vector<std::vector<PairReading>> pairs(256);
    for (int byte = 0; byte < 256; ++byte) {
        bool waits = false;
        const std::vector<char32_t> points = Decoded(name, {static_cast<uint8_t>(byte)}, waits);
        if (waits) {
            if (!ReadPairs(static_cast<uint8_t>(byte), pairs[static_cast<size_t>(byte)]))
                return;
            continue;
        }
        if (points.size() != 1)
            return;
        table[static_cast<size_t>(byte)] = {
            points[0], points[0] == kReplacement ? TByteRole::Invalid : TByteRole::Begins};
    }
    singleBytes_ = std::move(table);
    pairs_ = std::move(pairs);
}

// What lead and each byte after it read as; false when some take more bytes still.
bool TTextEncoding::ReadPairs(uint8_t lead, std::vector<PairReading>& pairs) const {
    pairs.resize(256);
    for (int trail = 0; trail < 256; ++trail) {
        bool waits = false;
        const std::vector<char32_t> points =
            Decoded(name_, {lead, static_cast<uint8_t>(trail)}, waits);
        if (waits)
            return false;
        PairReading& pair = pairs[static_cast<size_t>(trail)];
        if (points.size() == 1 && points[0] != kReplacement)
            pair = {points[0], PairReading::Kind::OneCharacter};
        else
            pair = {0, points.size() == 1 ? PairReading::Kind::BothInvalid
                                          : PairReading::Kind::LeadInvalid};
    }
    return true;
}

TTextEncoding::~TTextEncoding() = default;

void TTextEncoding::Read(std::span<const uint8_t> bytes, std::vector<TReadByte>& out) const {
    out.assign(bytes.size(), TReadByte{});
    if (!known_)
        return;
    if (name_ == "UTF-8")
        ReadUtf8(bytes, out);
    else if (name_ == "UTF-16LE" || name_ == "UTF-16BE")
        ReadUtf16(bytes, name_ == "UTF-16BE", out);
    else if (singleBytes_.empty())
        ReadEach(bytes, out);
    else
        ReadTables(bytes, out);
}

void TTextEncoding::ReadTables(std::span<const uint8_t> bytes, std::vector<TReadByte>& out) const {
    for (size_t i = 0; i < bytes.size();) {
        const std::vector<PairReading>& pairs = pairs_[bytes[i]];
        if (pairs.empty()) {
            out[i] = singleBytes_[bytes[i]];
            ++i;
            continue;
        }
        if (i + 1 == bytes.size())
            break; // cut short: invalid
        const PairReading& pair = pairs[bytes[i + 1]];
        switch (pair.kind) {
        case PairReading::Kind::OneCharacter:
            out[i] = {pair.character, TByteRole::Begins};
            out[i + 1] = {0, TByteRole::Continues};
            i += 2;
            break;
        case PairReading::Kind::BothInvalid:
            i += 2;
            break;
        case PairReading::Kind::LeadInvalid:
            ++i;
            break;
        }
    }
}

std::u32string TTextEncoding::Decode(std::span<const uint8_t> bytes) const {
    // Stateless: a character cut short at the end is replaced, not kept for more bytes.
    QStringDecoder decoder(name_.c_str(), QStringConverter::Flag::ConvertInitialBom |
                                              QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return std::u32string(bytes.size(), kReplacement);
    const QString decoded = decoder.decode(QByteArrayView(
        reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    const QList<uint> points = decoded.toUcs4();
    return {points.begin(), points.end()};
}

// Byte by byte through one decoder, which tells by what it gives when a character is complete.
void TTextEncoding::ReadEach(std::span<const uint8_t> bytes, std::vector<TReadByte>& out) const {
    std::optional<QStringDecoder> decoder = DecoderFor(name_);
    size_t first = 0;
    QString given;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = static_cast<char>(bytes[i]);
        given += decoder->decode(QByteArrayView(&c, 1));
        // The first half of a surrogate pair waits for its second.
        if (given.isEmpty() || given.back().isHighSurrogate())
            continue;
        Assign(CodePoints(given), first, i, out);
        given.clear();
        first = i + 1;
    }
    // What is left waits for bytes past the end: cut short, so invalid.
}

namespace {
// text written by a new encoder, and whether all of it reads back as itself.
bool WritesBack(const char* name, const QString& text, QByteArray& written) {
    QStringEncoder encoder(name, QStringConverter::Flag::Stateless);
    written = encoder.encode(text);
    if (encoder.hasError())
        return false;
    // Some converters write "?" for what they lack and call it no error: reading back tells.
    QStringDecoder decoder(name, QStringConverter::Flag::ConvertInitialBom |
                                     QStringConverter::Flag::Stateless);
    return decoder.decode(written) == text && !decoder.hasError();
}
} // namespace

TEncodedText TTextEncoding::Encode(std::u32string_view text) const {
    const QString whole = QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
    QByteArray written;
    if (known_ && WritesBack(name_.c_str(), whole, written))
        return {{written.begin(), written.end()}, std::nullopt};
    // Which character is lacking, one at a time (a lone surrogate among them).
    for (const char32_t character : text) {
        const QString alone = QString::fromUcs4(&character, 1);
        if (!known_ || !WritesBack(name_.c_str(), alone, written))
            return {{}, character};
    }
    return {{}, text.empty() ? U'\0' : text.front()};
}

TEncodedText TTextEncoding::EncodeAnsi(const std::string& text) const {
    const QList<uint> points = AnsiToQString(text).toUcs4();
    return Encode(std::u32string(points.begin(), points.end()));
}

std::string NamedCharacter(char32_t character) {
    char point[16];
    std::snprintf(point, sizeof point, "U+%04X", static_cast<unsigned>(character));
    const QString alone = QString::fromUcs4(&character, 1);
    const std::string ansi = QStringToAnsi(alone);
    if (character >= 0x20 && (character < 0x7F || character > 0x9F) && AnsiToQString(ansi) == alone)
        return "'" + ansi + "' (" + point + ")";
    return point;
}
