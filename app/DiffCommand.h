// `orlimo --diff A B`: the two files compared on the terminal, without a display, as cmp and diff
// are run: a line on standard output for each difference, the exit status 0 when the files are
// the same, 1 when they differ, 2 on trouble with the message on standard error.
#pragma once

#include <string>

// first and second are native paths, as given.
int RunDiff(const std::string& first, const std::string& second);
