// A whole file's bytes, read or written through plain calls, and a folder's names, for tests
// that look at what a save left on the disk without going through the code under test.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The file's bytes; empty when it cannot be opened.
std::string ReadFileBytes(const std::string& path);
// Makes bytes the file's contents, creating it with mode when it is missing (a failed test when
// it cannot be written).
void WriteFileBytes(const std::string& path, const std::string& bytes, mode_t mode = 0644);
// The names of a folder's entries, sorted; none for a folder that is not there.
std::vector<std::string> FolderNames(const std::string& folder);
// Whether name is that of a note a roll-back leaves in the state folder, which stays for as long
// as the unsaved changes it is kept for; and a folder's names but those.
bool IsRollBackNote(const std::string& name);
std::vector<std::string> FolderNamesButRollBackNotes(const std::string& folder);
