// A path as messages show it, from the bytes alone: the malformed forms of UTF-8 each show as "?"
// a byte and never swallow the valid text beside them (the names the window shows are tested with
// the window).
#include "storage/FilePath.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(FilePathDisplay, ShowsEachByteOfAMalformedSequenceAsOneQuestionMark) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\xC0\x80z", "a??z"},                // an overlong NUL
        {"a\xE0\x80\xAFz", "a???z"},           // an overlong "/"
        {"a\xED\xA0\x80z", "a???z"},           // a surrogate
        {"a\xF4\x90\x80\x80z", "a????z"},      // past U+10FFFF
        {"a\x80z", "a?z"},                     // a continuation with no lead
        {"a\xE2\x82", "a??"},                  // cut short at the end
        {"a\xE2\x82z", "a??z"},                // cut short by a plain character
        {"\xF0\x9F\x98\x80\xC3\xA9", "?\xE9"}, // outside the code page, then in it
        {"a\xC2\x85z", "a\\x85z"},             // a C1 control, escaped as the others are
        {"\xE2\x80\xA6", "\x85"},              // the code page's own byte 0x85
    };
    for (const auto& [native, shown] : cases)
        EXPECT_EQ(TFilePath::FromNative(native).Display(), shown) << native;
}

} // namespace
