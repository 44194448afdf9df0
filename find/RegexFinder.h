// A regular expression (PCRE2, compiled with its JIT) over a document's raw bytes, not as UTF:
// "." takes any byte, and a match may run across the document's blocks as if its bytes were one
// run. The bytes are read in chunks; a match that reaches the end of a chunk is tried again with
// the next, so no match is missed up to kLongestRegexMatch bytes, the most held at once.
#pragma once

#include "find/Finder.h"

#include <memory>
#include <string>
#include <string_view>

inline constexpr int64_t kLongestRegexMatch = int64_t{16} << 20;

struct RegexCompiling {
    std::shared_ptr<const Finder> finder;
    // PCRE2's own message and where it stands (from 1), when the expression does not compile.
    std::string refusal;
};
// pattern's bytes as PCRE2 reads them; caseless as "(?i)" would.
RegexCompiling CompileRegex(std::string_view pattern, bool caseless = false);
