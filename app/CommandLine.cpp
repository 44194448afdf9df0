/*
 * Turns the argument words into a CommandLine in one left-to-right pass, and prints the answers
 * that need no window. The parser runs twice in main: on all the words before Qt starts, then on
 * those Qt leaves. The early pass skips what it cannot judge yet, plain words included, and the
 * later one settles them. The first mistake ends either pass with a Usage result.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const kVersion = "orlimo " ORLIMO_VERSION "\n";

const char* const kUsage =
    "Usage: orlimo [OPTION]... [FILE]\n"
    "A byte editor: shows FILE, if one is given, as File > Open does.\n"
    "\n"
    "  -h, --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "      --compare A B   show A, and the Compare window with B\n"
    "      --diff A B      print the differences that turn A into B, one a line:\n"
    "                      changed|deleted|inserted OFFSET_A LENGTH_A OFFSET_B LENGTH_B;\n"
    "                      exit 0 when the files are the same, 1 when they differ, 2 on trouble\n"
    "      --              end of options: a FILE beginning with '-' follows\n"
    "\n"
    "Qt's own options (-platform, -style, ...) are taken before '--'.\n";

CommandLine Mistake(std::string error) {
    return {CommandLine::Action::Usage, std::nullopt, std::nullopt, std::move(error)};
}

bool TakesTwoFiles(const std::string& word) {
    return word == "--diff" || word == "--compare";
}

// A lone "-" is too short to be an option, so it is taken as a file name.
bool IsOption(const std::string& word) {
    return word.size() > 1 && word[0] == '-';
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& words, bool qtOptionsTaken) {
    CommandLine line;
    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!optionsEnded && TakesTwoFiles(word)) {
            // The count includes the option itself: "--compare a" leaves 2 words and is refused.
            if (words.size() - i < 3)
                return Mistake("'" + word + "' takes two files");
            // With the check above, exactly three words also means that --diff stands first.
            if (word == "--diff" && words.size() != 3)
                return Mistake("'--diff' takes two files and nothing more");
            // In the early pass only a previous --compare can have set file; the repeat is let
            // through there and refused in the later pass.
            if (line.file && qtOptionsTaken)
                return Mistake("one file at a time");
            line.file = words[i + 1];
            line.compareWith = words[i + 2];
            if (word == "--diff")
                line.action = CommandLine::Action::Diff;
            // Steps over both files, so in "--compare --help x" the word --help is a file, not a
            // request for help.
            i += 2;
        } else if (!optionsEnded && word == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (word == "--help" || word == "-h")) {
            // Returning here drops whatever was gathered and leaves later words unread: "--help
            // --bogus" shows the help, "--bogus --help" is a mistake.
            return {CommandLine::Action::Help, std::nullopt, std::nullopt, {}};
        } else if (!optionsEnded && word == "--version") {
            return {CommandLine::Action::Version, std::nullopt, std::nullopt, {}};
        } else if (!optionsEnded && IsOption(word)) {
            // Before Qt has run, a single-dash word may be one of its options, so it is passed
            // over.
            if (qtOptionsTaken || word.starts_with("--"))
                return Mistake("unknown option '" + word + "'");
        } else if (qtOptionsTaken) {
            if (line.file || line.compareWith)
                return Mistake("one file at a time");
            line.file = word;
        }
    }
    return line;
}

// Without a "--", find gives the end and the result is the full count; "a -- -b" gives 1.
size_t WordsForQt(const std::vector<std::string>& words) {
    return static_cast<size_t>(std::find(words.begin(), words.end(), "--") - words.begin());
}

int AnswerCommandLine(const CommandLine& line) {
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(kUsage, stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(kVersion, stdout);
        return 0;
    case CommandLine::Action::Usage:
        std::fprintf(stderr, "orlimo: %s\n%s", line.error.c_str(), kUsage);
        return 2;
    case CommandLine::Action::Run:
    case CommandLine::Action::Diff:
        break;
    }
    return 0;
}
