// The command line as main reads it: before Qt has taken its options, and after.
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using Action = CommandLine::Action;

// One row of the table. The words are parsed twice, and file and error are compared with the
// second parse alone, so a row describes only the action of the early one.
struct WordsCase {
    const char* name;
    std::vector<std::string> words;
    // Run here can still end in Usage later: "-x" or a second file passes the early parse and is
    // refused in the other one, while "--bogus" is refused in both.
    Action early;  // before Qt has taken its own options
    Action action; // afterwards
    // For --diff and --compare this is the first of the two files; the second comes back in
    // compareWith, which has a test of its own below.
    std::optional<std::string> file;
    std::string error;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WordsCase; a failing row is then printed by its name.
void PrintTo(const WordsCase& c, std::ostream* os) {
    *os << c.name;
}

class Words : public testing::TestWithParam<WordsCase> {};

} // namespace

TEST_P(Words, AskForWhatTheySay) {
    const WordsCase& c = GetParam();
    EXPECT_EQ(ParseCommandLine(c.words, false).action, c.early);
    const CommandLine line = ParseCommandLine(c.words, true);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.file, c.file);
    EXPECT_EQ(line.error, c.error);
}

// The lambda at the end turns each row's name into a part of the test's name, so names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Words,
    testing::Values(
        WordsCase{"Nothing", {}, Action::Run, Action::Run, std::nullopt, ""},
        WordsCase{"AFile", {"data.bin"}, Action::Run, Action::Run, "data.bin", ""},
        WordsCase{"Help", {"--help"}, Action::Help, Action::Help, std::nullopt, ""},
        WordsCase{"ShortHelp", {"-h"}, Action::Help, Action::Help, std::nullopt, ""},
        WordsCase{
            "HelpAfterAFile", {"a.bin", "--help"}, Action::Help, Action::Help, std::nullopt, ""},
        WordsCase{"Version", {"--version"}, Action::Version, Action::Version, std::nullopt, ""},
        WordsCase{"UnknownLongOption",
                  {"--bogus"},
                  Action::Usage,
                  Action::Usage,
                  std::nullopt,
                  "unknown option '--bogus'"},
        // A single-dash word may be one of Qt's until Qt has taken its own.
        WordsCase{"UnknownShortOption",
                  {"-x"},
                  Action::Run,
                  Action::Usage,
                  std::nullopt,
                  "unknown option '-x'"},
        WordsCase{"TwoFiles",
                  {"a.bin", "b.bin"},
                  Action::Run,
                  Action::Usage,
                  std::nullopt,
                  "one file at a time"},
        WordsCase{
            "AFileAfterTheEndOfOptions", {"--", "--help"}, Action::Run, Action::Run, "--help", ""},
        WordsCase{"ALoneDashIsAFile", {"-"}, Action::Run, Action::Run, "-", ""},
        WordsCase{"NonUtf8Name", {"\xff.bin"}, Action::Run, Action::Run, "\xff.bin", ""},
        // --diff answers without a display, before Qt; its two words are files, dashes and all.
        WordsCase{"Diff", {"--diff", "a", "-b"}, Action::Diff, Action::Diff, "a", ""},
        WordsCase{"DiffOfOneFile",
                  {"--diff", "a"},
                  Action::Usage,
                  Action::Usage,
                  std::nullopt,
                  "'--diff' takes two files"},
        WordsCase{"DiffAndMore",
                  {"--diff", "a", "b", "c"},
                  Action::Usage,
                  Action::Usage,
                  std::nullopt,
                  "'--diff' takes two files and nothing more"},
        WordsCase{"Compare", {"--compare", "a", "b"}, Action::Run, Action::Run, "a", ""},
        WordsCase{"CompareAndAFile",
                  {"c", "--compare", "a", "b"},
                  Action::Run,
                  Action::Usage,
                  std::nullopt,
                  "one file at a time"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Words, NameTheSecondFileOfACompare) {
    EXPECT_EQ(ParseCommandLine({"--diff", "a", "b"}, false).compareWith, "b");
    // After --compare the next two words are taken as files whatever they look like, so "--" is a
    // name here and does not end the options.
    EXPECT_EQ(ParseCommandLine({"--compare", "a", "--"}, true).compareWith, "--");
    EXPECT_EQ(ParseCommandLine({"a"}, true).compareWith, std::nullopt);
}

// Qt would take its options even after "--": it is handed only the words before the first one.
TEST(WordsForQt, AreThoseBeforeTheEndOfOptions) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(WordsForQt(Words{}), 0u);
    // With no "--" the count is that of the whole list, here 3: an option's value and a file name
    // count too.
    EXPECT_EQ(WordsForQt(Words{"-style", "fusion", "a.bin"}), 3u);
    EXPECT_EQ(WordsForQt(Words{"--", "-platform", "x"}), 0u);
    // Counting stops at the first "--", which is not counted itself: one word stands before it,
    // and the second "--" and the later "-reverse" change nothing.
    EXPECT_EQ(WordsForQt(Words{"-reverse", "--", "--", "-reverse"}), 1u);
}
