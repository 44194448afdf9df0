// The words after the program's name, before and after Qt takes its options: the action is the
// one the usage describes (the help or the version at the first such word, a mistake at an
// unknown double-dash word, at any unknown option once Qt has taken its own, or at a second
// file), a lone file word is the file, byte for byte, and Qt is handed the words before "--".

#include "app/CommandLine.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstddef>

namespace {

// What the usage promises, word by word.
CommandLine::Action ExpectedAction(const std::vector<std::string>& words, bool qtOptionsTaken) {
    bool optionsEnded = false;
    int files = 0;
    for (const std::string& word : words) {
        const bool option = !optionsEnded && word.size() > 1 && word[0] == '-';
        if (option && word == "--")
            optionsEnded = true;
        else if (option && (word == "--help" || word == "-h"))
            return CommandLine::Action::Help;
        else if (option && word == "--version")
            return CommandLine::Action::Version;
        else if ((option && (qtOptionsTaken || word.starts_with("--"))) ||
                 (!option && qtOptionsTaken && ++files == 2)) // an unknown option, a second file
            return CommandLine::Action::Usage;
    }
    return CommandLine::Action::Run;
}

void CheckLoneFile(const std::string& word) {
    const bool fileWord = word.empty() || word[0] != '-' || word == "-";
    if (fileWord) {
        const CommandLine line = ParseCommandLine({word}, true);
        Require(line.action == CommandLine::Action::Run && line.file == word,
                "a lone word that is no option is the file, unchanged");
        Require(!ParseCommandLine({word}, false).file, "no file is taken before Qt's options");
    }
    const CommandLine ended = ParseCommandLine({"--", word}, true);
    Require(ended.action == CommandLine::Action::Run && ended.file == word,
            "a word after \"--\" is the file, unchanged");
}

// The words of an input are its zero-separated pieces, as the program's arguments would be.
std::vector<std::string> Words(const std::string& bytes) {
    std::vector<std::string> words;
    size_t from = 0;
    while (from <= bytes.size() && words.size() < 64) {
        const size_t end = std::min(bytes.find('\0', from), bytes.size());
        words.push_back(bytes.substr(from, end - from));
        from = end + 1;
    }
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const bool qtOptionsTaken = input.Byte() & 1;
    const std::vector<std::string> words = Words(input.Rest());
    const CommandLine line = ParseCommandLine(words, qtOptionsTaken);
    Require(line.action == ExpectedAction(words, qtOptionsTaken),
            "the action is the one the usage describes");
    Require(line.action == CommandLine::Action::Usage ? !line.error.empty() : line.error.empty(),
            "a mistake, and only a mistake, says what was wrong");
    Require(!line.file || (line.action == CommandLine::Action::Run && qtOptionsTaken),
            "a file is taken only to run, once Qt has taken its options");
    const size_t forQt = WordsForQt(words);
    Require(forQt <= words.size() &&
                std::count(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(forQt),
                           "--") == 0 &&
                (forQt == words.size() || words[forQt] == "--"),
            "Qt is handed the words before the first \"--\", and only those");
    for (const std::string& word : words)
        CheckLoneFile(word);
    return 0;
}
