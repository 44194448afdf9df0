/*
 * Trims a typed text at both ends.
 */
#include "find/SearchText.h"

namespace {

bool IsBlankOrControl(char c) {
    // Where char is signed, bytes from 128 on are negative and would count as blanks without the
    // cast.
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

std::string TrimmedSearchText(std::string_view typed) {
    size_t first = 0;
    size_t end = typed.size();
    while (first < end && IsBlankOrControl(typed[first]))
        ++first;
    while (end > first && IsBlankOrControl(typed[end - 1]))
        --end;
    return std::string(typed.substr(first, end - first));
}
