// The in-memory limit of an Open: a quarter of the memory available, read from /proc/meminfo.
#include "storage/OpenLimit.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenLimitTest, IsAQuarterOfTheAvailableMemory) {
    const std::string meminfo = "MemTotal:       32801584 kB\n"
                                "MemFree:         1000000 kB\n"
                                "MemAvailable:    8000000 kB\n"
                                "Buffers:          123456 kB\n";
    EXPECT_EQ(InMemoryOpenLimitOf(meminfo), int64_t{8000000} * 1024 / 4);
    EXPECT_EQ(InMemoryOpenLimitOf("MemTotal: 100 kB\nMemFree: 50 kB\n"), std::nullopt)
        << "a kernel that does not tell it";
    EXPECT_GT(InMemoryOpenLimit(), 0);
    SetInMemoryOpenLimit(10);
    EXPECT_EQ(InMemoryOpenLimit(), 10);
    SetInMemoryOpenLimit(std::nullopt);
    EXPECT_NE(InMemoryOpenLimit(), 10);
}

} // namespace
