// What the words after the program's name ask for: a file to open at start (and one to compare it
// with), two files compared on the terminal, the help, the version, or nothing known (the usage,
// and the exit status 2).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    enum class Action { Run, Help, Version, Usage, Diff };
    Action action = Action::Run;
    std::optional<std::string> file; // native bytes, as given
    // --compare's second file (with Run) and --diff's (with Diff), native bytes as given.
    std::optional<std::string> compareWith;
    std::string error; // for Usage: what was wrong
};

// Qt takes its own options (single-dash words such as -platform, -style and their values) when
// the application object is made. Before that (qtOptionsTaken false) only the double-dash words
// and -h are judged, so that --help and --version answer without a display; afterwards every
// word is. "--" ends the options: a file whose name begins with "-" follows it. --diff and
// --compare take the two words after them as files, whatever they begin with; --diff answers
// without a display, so nothing else may stand beside it.
CommandLine ParseCommandLine(const std::vector<std::string>& words, bool qtOptionsTaken);

// How many of the words Qt is handed: those before the first "--". Qt would take its options
// wherever they stand, a file named "-reverse" or "-platform" after "--" among them; the words
// from "--" on are put back after those Qt leaves.
size_t WordsForQt(const std::vector<std::string>& words);

// Prints what line asks for (help and version on standard output, the usage for a mistake on
// standard error) and gives the exit status: 0, or 2 for a mistake.
int AnswerCommandLine(const CommandLine& line);
