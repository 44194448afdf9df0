// A save of the file killed part-way, in a child process: as a program ended by a signal or a
// crash leaves it, for the tests of what the next open or start does about it.
#pragma once

#include <string>

// Saves bytes over path in a child process that is killed right after the save's first large
// write; true when it was killed there.
bool SaveKilledPartWay(const std::string& path, const std::string& bytes);

// A journal as a forger writes one beside the file at victim: bytes as the "old" ones of a stretch
// past the file's end (its identity from a stat), and a mode with set-id bits. No record names it.
std::string ForgedJournal(const std::string& victim, const std::string& bytes);

// Sets XDG_CACHE_HOME to folder for the scope, so that no journal of a test reaches the user's.
class CacheFolderForTest {
public:
    explicit CacheFolderForTest(const std::string& folder);
    ~CacheFolderForTest();
    CacheFolderForTest(const CacheFolderForTest&) = delete;
    CacheFolderForTest& operator=(const CacheFolderForTest&) = delete;

private:
    bool had_;
    std::string previous_;
};
