/*
 * Sorts the words of the command line into one result and prints the answers that need no window.
 * Parsing is a single pass from left to right that ends at the first word that settles the matter,
 * so "--help --bogus" gives the help and "--bogus --help" the usage. Nothing is kept between
 * calls, so each pass that main makes is judged by its own words alone.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const kVersion = "orlimo " ORLIMO_VERSION "\n";

const char* const kUsage = "Usage: orlimo [OPTION]... [FILE]\n"
                           "A byte editor: shows FILE, if one is given, as File > Open does.\n"
                           "\n"
                           "  -h, --help     show this help and exit\n"
                           "      --version  show the version and exit\n"
                           "      --         end of options: a FILE beginning with '-' follows\n"
                           "\n"
                           "Qt's own options (-platform, -style, ...) are taken before '--'.\n";

CommandLine Mistake(std::string error) {
    return {CommandLine::Action::Usage, std::nullopt, std::move(error)};
}

// A lone "-" and an empty word are not options, so the pass after Qt takes them as file names.
bool IsOption(const std::string& word) {
    return word.size() > 1 && word[0] == '-';
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& words, bool qtOptionsTaken) {
    CommandLine line;
    bool optionsEnded = false;
    for (const std::string& word : words) {
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (word == "--help" || word == "-h")) {
            return {CommandLine::Action::Help, std::nullopt, {}};
        } else if (!optionsEnded && word == "--version") {
            return {CommandLine::Action::Version, std::nullopt, {}};
        } else if (!optionsEnded && IsOption(word)) {
            // Before Qt has run, "-style" may be its option, so a single-dash word passes here and
            // its value falls through the branch below.
            if (qtOptionsTaken || word.starts_with("--"))
                return Mistake("unknown option '" + word + "'");
        } else if (qtOptionsTaken) {
            if (line.file)
                return Mistake("one file at a time");
            line.file = word;
        }
    }
    return line;
}

size_t WordsForQt(const std::vector<std::string>& words) {
    // Without a "--", find gives end() and every word counts; {"-style", "x", "--", "-f"} gives 2.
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
        break;
    }
    return 0;
}
