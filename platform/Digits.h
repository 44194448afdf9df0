// The value of one digit of a number text, as every parser of numbers here reads digits.
#pragma once

// The value of c as a digit of base (at most 16; letters of either case); -1 for any other
// character.
constexpr int DigitValue(char c, int base = 16) {
    int value = base;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}
