// The search text as the search uses it: the typed text without its surrounding blanks.
#pragma once

#include <string>
#include <string_view>

// typed without the characters of code 32 or less (blanks and control characters) at both
// ends; those inside the text stay. Bytes from 128 on are characters like any other.
std::string TrimmedSearchText(std::string_view typed);
