// Descriptions whose values would misbehave are refused with an error naming the component and
// the property, before any widget sees the value.

#include "platform/Form.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "storage/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes the components to a real file and loads it inside the constructor, so an error from
// LoadDescription leaves through the constructor and the test catches it where it declares the
// form.
class ReadForm : public TForm {
public:
    // objects: the JSON array of the description's components.
    explicit ReadForm(const std::string& objects) : TForm(nullptr) {
        const QString path = folder_.filePath("Form.json");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // c_str() ends the text at its first NUL, so objects must hold none. The file has to be
        // closed before LoadDescription opens it by path, or buffered bytes could be missing.
        file.write(("{\"name\": \"F\", \"properties\": {}, \"objects\": " + objects + "}").c_str());
        file.close();
        LoadDescription(path.toStdString(), {});
    }

private:
    // Built before the constructor's body runs, and destroyed even when that body throws, which
    // removes the folder and its Form.json after a refused description too.
    QTemporaryDir folder_;
};

// Wraps bare properties, without their braces, into an array of one TStringGrid named Grid:
// "ColCount": 3 becomes [{"name": "Grid", ..., "properties": {"ColCount": 3}}].
std::string Grid(const std::string& properties) {
    return R"([{"name": "Grid", "class": "TStringGrid", "properties": {)" + properties + "}}]";
}

struct Refusal {
    const char* name;
    std::string objects;
    std::string message; // how the error begins
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Refusal's namespace;
// otherwise a failure would print the struct's raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* os) {
    *os << refusal.name;
}

// The upper limit of a fixed count is one less than the count given beside it: ColCount 21 allows
// FixedCols 0..20, and RowCount 16 allows FixedRows 0..15. 9223372036854775808 is one more than
// INT64_MAX.
const Refusal refusals[] = {
    {"number_beyond_64_bits", Grid(R"("DefaultColWidth": 1e300)"),
     "Error reading Grid.DefaultColWidth: Invalid property value: number out of range"},
    {"two_to_the_63", Grid(R"("DefaultRowHeight": 9223372036854775808)"),
     "Error reading Grid.DefaultRowHeight: Invalid property value: number out of range"},
    {"below_minus_two_to_the_63",
     R"([{"name": "tr1", "class": "TTrackBar", "properties": {"Min": -1e19}}])",
     "Error reading tr1.Min: Invalid property value: number out of range"},
    {"negative_fixed_cols", Grid(R"("ColCount": 21, "FixedCols": -1)"),
     "Error reading Grid.FixedCols: Invalid property value: -1 is not in 0..20"},
    {"negative_fixed_rows", Grid(R"("RowCount": 16, "FixedRows": -5)"),
     "Error reading Grid.FixedRows: Invalid property value: -5 is not in 0..15"},
    {"fixed_cols_as_many_as_cols", Grid(R"("ColCount": 3, "FixedCols": 3)"),
     "Error reading Grid.FixedCols: Invalid property value: 3 is not in 0..2"},
    {"no_column_beside_the_fixed_one", Grid(R"("ColCount": 1)"),
     "Error reading Grid.ColCount: Invalid property value: 1 is not in 2..1024"},
    {"negative_row_count", Grid(R"("RowCount": -16)"),
     "Error reading Grid.RowCount: Invalid property value: -16 is not in 2..1024"},
    {"more_cells_than_a_grid_holds", Grid(R"("ColCount": 100000000)"),
     "Error reading Grid.ColCount: Invalid property value: 100000000 is not in 2..1024"},
    {"wrong_kind_named_too", Grid(R"("ColCount": "many")"),
     "Error reading Grid.ColCount: Invalid property value: number expected"},
    {"unknown_class_named_by_component", R"([{"name": "Odd", "class": "TNoSuchClass"}])",
     "Error reading Odd: "},
};

class RefusedDescription : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedDescription, NamesTheComponentAndTheProperty) {
    const Refusal& refusal = GetParam();
    try {
        ReadForm form(refusal.objects);
        FAIL() << "the description was read";
    } catch (const Exception& error) {
        // Only the beginning is compared, so the unknown class's row leaves the wording after
        // "Error reading Odd: " open.
        EXPECT_TRUE(error.Message().starts_with(refusal.message)) << error.Message();
    }
}

// The name becomes part of the test's name, so each row's must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(FormReader, RefusedDescription, testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormReader, ReadsTheValuesAtTheEdgesOfTheirRanges) {
    // FixedRows 1 is the most that RowCount 2 allows, and Min is exactly -2^63, the lowest 64-bit
    // value.
    ReadForm form(R"([{"name": "Grid", "class": "TStringGrid", "properties":
                        {"ColCount": 1024, "RowCount": 2, "FixedCols": 0, "FixedRows": 1}},
                      {"name": "tr1", "class": "TTrackBar", "properties":
                        {"Min": -9223372036854775808}}])");
    auto* grid = dynamic_cast<TStringGrid*>(form.FindComponent("Grid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->ColCount(), 1024);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->FixedCols(), 0);
    EXPECT_EQ(grid->FixedRows(), 1);
    auto* slider = dynamic_cast<TTrackBar*>(form.FindComponent("tr1"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->Min(), INT64_MIN);
}

} // namespace
