// The forward search on random images and texts: at every start position it agrees with a plain
// scan for the text, and on small images the search as the dialog runs it agrees with the
// window-by-window procedure it stands in for.

#include "find/ForwardSearch.h"
#include "find/SearchText.h"
#include "fuzz/FuzzCheck.h"
#include "tests/support/WindowProcedureSearch.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t kLargestImage = 2048;
// The window procedure costs a window of reads per offset: every page start on the smallest
// images, two on the others.
constexpr size_t kEveryPageStartImage = 320;
constexpr size_t kLargestWindowedImage = 600;

// Small alphabets make hits common; the blank and the zero byte exercise the trimming and the
// windows that end at a zero.
std::string Mapped(std::string bytes, uint8_t alphabetSize) {
    static constexpr char kAlphabet[] = {'a', '\0', 'b', ' ', 'c'};
    if (alphabetSize == 0)
        return bytes;
    for (char& byte : bytes)
        byte = kAlphabet[static_cast<uint8_t>(byte) % alphabetSize];
    return bytes;
}

// Every offset at which the text stands whole in the image, found byte by byte.
std::vector<int64_t> Occurrences(const std::string& image, const std::string& text) {
    std::vector<int64_t> found;
    const bool findable = !text.empty() && text.size() <= size_t(SearchWindowSize) &&
                          text.find('\0') == std::string::npos;
    if (!findable || text.size() > image.size())
        return found;
    for (size_t at = 0; at + text.size() <= image.size(); ++at)
        if (std::memcmp(image.data() + at, text.data(), text.size()) == 0)
            found.push_back(static_cast<int64_t>(at));
    return found;
}

std::optional<int64_t> FirstFrom(const std::vector<int64_t>& occurrences, int64_t start) {
    for (int64_t at : occurrences)
        if (at >= start)
            return at;
    return std::nullopt;
}

std::span<const uint8_t> Bytes(const std::string& image) {
    return {reinterpret_cast<const uint8_t*>(image.data()), image.size()};
}

void CheckEveryStart(const std::string& image, const std::string& text) {
    const std::vector<int64_t> occurrences = Occurrences(image, text);
    const int64_t size = static_cast<int64_t>(image.size());
    for (int64_t start = -1; start <= size + 1; ++start)
        Require(FindForward(Bytes(image), start, text) ==
                    FirstFrom(occurrences, start < 0 ? 0 : start),
                "the fast search finds the lowest whole occurrence at or after the start");
    Require(!FindForward(Bytes(image), INT64_MAX, text), "a start far past the end finds nothing");
}

void CheckAgainstWindows(const std::string& image, const std::string& typed, int64_t position) {
    TMemoryStream stream;
    stream.Write(image.data(), static_cast<int64_t>(image.size()));
    stream.SetPosition(position);
    const auto expected = WindowProcedureSearch(stream, typed);
    const auto found =
        FindForward(Bytes(image), position + SearchWindowSize, TrimmedSearchText(typed));
    Require(found == expected, "the dialog's search agrees with the window procedure");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const uint8_t alphabetSize = input.Byte() % 6;
    const size_t textLength = input.Byte() % 260;
    const uint16_t position = static_cast<uint16_t>(input.Bits(2));
    const std::string typed = Mapped(input.Text(textLength), alphabetSize);
    std::string image = Mapped(input.Rest(), alphabetSize);
    if (image.size() > kLargestImage)
        image.resize(kLargestImage);
    CheckEveryStart(image, typed);
    CheckEveryStart(image, TrimmedSearchText(typed));
    if (image.size() <= kEveryPageStartImage)
        for (size_t start = 0; start <= image.size(); ++start)
            CheckAgainstWindows(image, typed, static_cast<int64_t>(start));
    else if (image.size() <= kLargestWindowedImage)
        for (size_t start : {size_t{0}, position % (image.size() + 1)})
            CheckAgainstWindows(image, typed, static_cast<int64_t>(start));
    return 0;
}
