/*
 * Produces the leftovers of an interrupted save by letting a forked child really die in the middle
 * of one, and keeps cache files in a folder of the test's choice.
 */
#include "tests/support/KilledSave.h"

#include "platform/SafeSave.h"

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

bool SaveKilledPartWay(const std::string& path, const std::string& bytes) {
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            SaveFileSafely(TFilePath::FromNative(path),
                           reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<int64_t>(bytes.size()), [](int64_t) { ::raise(SIGKILL); });
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    // A child that finished its save or failed with an exception exits normally and gives false;
    // only death by SIGKILL counts.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGKILL;
}

CacheFolderForTest::CacheFolderForTest(const std::string& folder) {
    const char* previous = std::getenv("XDG_CACHE_HOME");
    // Tells an unset variable from an empty one, so the destructor can restore either.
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
