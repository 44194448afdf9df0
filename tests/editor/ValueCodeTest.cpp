// The editor's value code on its own, without a window: the texts a page shows, what a cell's
// text reads back as, the cell offsets, and the record of changes against the opened image.
#include "appinfo/AppInfo.h"
#include "editor/CellValue.h"
#include "editor/PageGeometry.h"
#include "editor/TextForms.h"
#include "platform/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

const char* ModeName(TDisplayMode mode) {
    switch (mode) {
    case TDisplayMode::Hex:
        return "Hex";
    case TDisplayMode::Dec:
        return "Dec";
    case TDisplayMode::Char:
        break;
    }
    return "Char";
}

} // namespace

// Found by argument-dependent lookup for the display mode, which is declared outside any namespace.
static void PrintTo(TDisplayMode mode, std::ostream* os) {
    *os << ModeName(mode);
}

namespace {

class ByteRoundTrip : public testing::TestWithParam<TDisplayMode> {
protected:
    TAppInfo about{nullptr};
};

// What a cell shows for a byte, read back as the editor reads it (with the About component's
// conversion for hexadecimal), is the byte again: no byte value is lost or changed by a look.
TEST_P(ByteRoundTrip, EveryByteReadsBackAsItself) {
    const TDisplayMode mode = GetParam();
    const auto toDecimal = [this](const std::string& hex) { return about.ConvertBase(hex, 1); };
    for (int b = 0; b < 256; ++b) {
        const std::string& text = ByteText(static_cast<uint8_t>(b), mode);
        for (const bool pastEnd : {false, true}) {
            const CellValue value = ReadCellValue(text, mode, pastEnd, toDecimal);
            EXPECT_EQ(value.kind, CellValue::Kind::Byte) << "byte " << b << " past end " << pastEnd;
            EXPECT_EQ(value.byte, b) << "text \"" << text << "\" past end " << pastEnd;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ByteRoundTrip,
                         testing::Values(TDisplayMode::Hex, TDisplayMode::Dec, TDisplayMode::Char),
                         [](const testing::TestParamInfo<TDisplayMode>& info) {
                             return std::string(ModeName(info.param));
                         });

struct OffsetTextCase {
    int64_t offset;
    TDisplayMode mode;
    const char* text;
};

void PrintTo(const OffsetTextCase& c, std::ostream* os) {
    *os << c.offset << " in " << ModeName(c.mode);
}

class OffsetTexts : public testing::TestWithParam<OffsetTextCase> {};

TEST_P(OffsetTexts, WriteTheOffsetByMode) {
    EXPECT_EQ(OffsetText(GetParam().offset, GetParam().mode), GetParam().text);
}

constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Table, OffsetTexts,
    testing::Values(OffsetTextCase{0, TDisplayMode::Hex, "00"},
                    OffsetTextCase{0x13, TDisplayMode::Hex, "13"},
                    OffsetTextCase{0xF, TDisplayMode::Hex, "0F"},
                    OffsetTextCase{0x10A, TDisplayMode::Hex, "10A"},
                    OffsetTextCase{int64_t{1} << 32, TDisplayMode::Hex, "100000000"},
                    OffsetTextCase{kLargest, TDisplayMode::Hex, "7FFFFFFFFFFFFFFF"},
                    OffsetTextCase{0, TDisplayMode::Dec, "0"},
                    OffsetTextCase{285, TDisplayMode::Dec, "285"},
                    OffsetTextCase{kLargest, TDisplayMode::Dec, "9223372036854775807"},
                    OffsetTextCase{0, TDisplayMode::Char, "0"},
                    OffsetTextCase{4096, TDisplayMode::Char, "4096"}));

struct CellCase {
    int64_t pageStart;
    int col;
    int row;
    bool byteCell;
    int64_t offset; // only for byte cells
};

void PrintTo(const CellCase& c, std::ostream* os) {
    *os << "page " << c.pageStart << " col " << c.col << " row " << c.row;
}

class CellOffsets : public testing::TestWithParam<CellCase> {};

TEST_P(CellOffsets, NameTheByteCellsAndTheirOffsets) {
    const CellCase& c = GetParam();
    EXPECT_EQ(PageLayout().IsByteCell(c.col, c.row), c.byteCell);
    if (c.byteCell) {
        EXPECT_EQ(PageLayout().CellOffset(c.pageStart, c.col, c.row), c.offset);
    }
}

constexpr int64_t kBeyondFourGiB = (int64_t{1} << 32) + 7;

INSTANTIATE_TEST_SUITE_P(Table, CellOffsets,
                         testing::Values(
                             // The page's corners and row breaks.
                             CellCase{0, 1, 1, true, 0}, CellCase{0, 19, 1, true, 18},
                             CellCase{0, 1, 2, true, 19}, CellCase{0, 1, 15, true, 266},
                             CellCase{0, 19, 15, true, 284},
                             // Pages that begin anywhere, also past 32 bits.
                             CellCase{285, 1, 1, true, 285}, CellCase{7, 3, 2, true, 28},
                             CellCase{kBeyondFourGiB, 19, 15, true, kBeyondFourGiB + 284},
                             // The offset column, the text column and the fixed row.
                             CellCase{0, 0, 1, false, 0}, CellCase{0, 20, 1, false, 0},
                             CellCase{0, 1, 0, false, 0}, CellCase{0, 0, 0, false, 0},
                             CellCase{0, 1, 16, false, 0}));

struct TextColumnCase {
    int byte;
    char shown;
};

void PrintTo(const TextColumnCase& c, std::ostream* os) {
    *os << "byte " << c.byte;
}

class TextColumn : public testing::TestWithParam<TextColumnCase> {};

TEST_P(TextColumn, ShowsPrintableBytesAndBlanksTheRest) {
    EXPECT_EQ(TextColumnChar(static_cast<uint8_t>(GetParam().byte)), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, TextColumn,
                         testing::Values(TextColumnCase{0, ' '}, TextColumnCase{31, ' '},
                                         TextColumnCase{32, ' '}, TextColumnCase{'A', 'A'},
                                         TextColumnCase{127, '\x7F'}, TextColumnCase{128, ' '},
                                         TextColumnCase{255, ' '}));

} // namespace
