/*
 * Prepares the leavings of an interrupted save, real or forged, and keeps the cache folder apart.
 * The real one comes from a forked child that kills itself in the save's callback; the forged one
 * is built as text from the victim's stat.
 */
#include "tests/support/KilledSave.h"

#include "storage/SafeSave.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

bool SaveKilledPartWay(const std::string& path, const std::string& bytes) {
    const pid_t child = ::fork();
    if (child == 0) {
        // SIGKILL can't be caught, so no cleanup runs in the child. If the save throws or ends
        // without the callback, _exit gives a normal exit and the parent returns false; it also
        // skips the exit handlers inherited from the parent.
        try {
            SaveFileSafely(TFilePath::FromNative(path),
                           reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<int64_t>(bytes.size()), [](int64_t) { ::raise(SIGKILL); });
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGKILL;
}

std::string ForgedJournal(const std::string& victim, const std::string& bytes) {
    struct stat info {};
    if (::stat(victim.c_str(), &info) != 0)
        return {};
    // For a victim of 100 bytes and 20 forged ones, size is 120, newsize 100 and the stretch "100
    // 20".
    const std::string at = std::to_string(info.st_size);
    std::string trailer = "orlimo-save-journal 2\nstate S\ndevice " + std::to_string(info.st_dev) +
                          "\ninode " + std::to_string(info.st_ino) + "\nsize " +
                          std::to_string(info.st_size + static_cast<off_t>(bytes.size())) +
                          "\nnewsize " + at + "\nmode 6777\nstretches 1\n" + at + " " +
                          std::to_string(bytes.size()) + "\npages 0\npath " +
                          std::to_string(victim.size()) + "\n" + victim + "\n";
    char end[9];
    // The 16 covers these eight hex digits and the eight bytes of the closing mark: a trailer of
    // 200 bytes gives 216, written "000000d8".
    std::snprintf(end, sizeof end, "%08zx", trailer.size() + 16);
    return bytes + trailer + end + "ORLIMOJ\n";
}

CacheFolderForTest::CacheFolderForTest(const std::string& folder) {
    const char* previous = std::getenv("XDG_CACHE_HOME");
    // Tells an unset variable from an empty one, so that the destructor restores the right state.
    had_ = previous != nullptr;
    previous_ = previous ? previous : "";
    ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
}

CacheFolderForTest::~CacheFolderForTest() {
    if (had_)
        ::setenv("XDG_CACHE_HOME", previous_.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}
