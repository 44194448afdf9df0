// The program started from a terminal: --help and --version print and end it with 0, a mistake
// prints the usage and ends it with 2.
#include "appinfo/AppInfo.h"
#include "editor/Form1.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScriptedHost.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using Outcome = ProgramRun;

struct ProcessCase {
    const char* name;
    QStringList arguments;
    bool display;
    int exitCode;
    const char* out; // what standard output begins with
    const char* err; // a line of standard error (Qt may write its own notes there too)
};

void PrintTo(const ProcessCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineProcess : public testing::TestWithParam<ProcessCase> {};

} // namespace

TEST_P(CommandLineProcess, AnswersAndEnds) {
    const ProcessCase& c = GetParam();
    const Outcome run = RunProgram(c.arguments, c.display);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out.substr(0, std::string(c.out).size()), c.out) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    if (c.exitCode == 2) {
        EXPECT_NE(run.err.find("Usage: orlimo [OPTION]... [FILE]"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineProcess,
    testing::Values(
        // These answer before Qt starts, so without any display.
        ProcessCase{"Help", {"--help"}, false, 0, "Usage: orlimo [OPTION]... [FILE]\n", ""},
        ProcessCase{"ShortHelp", {"-h"}, false, 0, "Usage: orlimo", ""},
        ProcessCase{"Version", {"--version"}, false, 0, "orlimo 1.0b\n", ""},
        ProcessCase{
            "UnknownLongOption", {"--bogus"}, false, 2, "", "orlimo: unknown option '--bogus'\n"},
        ProcessCase{"UnknownShortOption", {"-x"}, true, 2, "", "orlimo: unknown option '-x'\n"},
        ProcessCase{"TwoFiles", {"a.bin", "b.bin"}, true, 2, "", "orlimo: one file at a time\n"},
        // Files named like Qt's options, after "--": Qt does not see them (it would take them, or
        // fail to start on a platform named "x").
        ProcessCase{"QtOptionWordsAfterTheEndOfOptions",
                    {"--", "-platform", "x"},
                    true,
                    2,
                    "",
                    "orlimo: one file at a time\n"},
        ProcessCase{"QtOptionsBeforeAndFilesAfterTheEndOfOptions",
                    {"-reverse", "--", "-reverse", "-style"},
                    true,
                    2,
                    "",
                    "orlimo: one file at a time\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The version printed is the one the About box shows.
TEST(CommandLineVersion, IsTheAboutBoxVersion) {
    ScriptedHost host;
    TForm1 window(nullptr);
    EXPECT_EQ(RunProgram({"--version"}, false).out, "orlimo " + window.About->Version + "\n");
}
