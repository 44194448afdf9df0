// What makes a file the one its users know, beside its contents: its owner, group, mode bits,
// ACLs and extended attributes. A save that replaces a file by a new one gives it these first.
#pragma once

#include <sys/stat.h>

// Gives the file open as to the identity of the file at fromPath, described by from (its stat).
// False when the new file cannot carry all of it (another owner, a group the user is not in, an
// attribute the user may not set); the new file is then no faithful stand-in for the old one.
bool CarryIdentity(const char* fromPath, const struct stat& from, int to);
