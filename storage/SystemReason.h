// Why the system refused a file, in the words the user reads beside the designed message.
#pragma once

#include <string>

// The system's text for an error number ("No such file or directory", "Permission denied"); a
// folder where a file was asked for reads "Is a folder".
std::string SystemReason(int errorNumber);
// Why what a path names (its st_mode) is not opened as a file: "Is a folder", "Is a FIFO (a named
// pipe), not a file", ...; empty for a regular file.
std::string NotAFileReason(unsigned mode);
