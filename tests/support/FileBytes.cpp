/*
 * Gives tests direct access to what is on the disk. A missing file or folder reads as empty, while
 * a failed write fails the test. The filtered listing takes the sorted names and drops the notes,
 * so it stays sorted.
 */
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

std::string ReadFileBytes(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buffer(size_t{1} << 20);
    // Reads up to 1 MiB at a time until read returns 0 at the end or -1 on an error, which leaves
    // the bytes gathered so far.
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
        bytes.append(buffer.data(), static_cast<size_t>(n));
    if (fd >= 0)
        ::close(fd);
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    // With an error code the iterator of an unreadable folder equals the end instead of throwing.
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool IsRollBackNote(const std::string& name) {
    return name.starts_with("roll-back-") && name.ends_with(".note");
}

std::vector<std::string> FolderNamesButRollBackNotes(const std::string& folder) {
    std::vector<std::string> names = FolderNames(folder);
    std::erase_if(names, IsRollBackNote);
    return names;
}
