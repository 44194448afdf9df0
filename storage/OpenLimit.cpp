#include "storage/OpenLimit.h"

#include <fstream>
#include <sstream>

namespace {
std::optional<int64_t>& Override() {
    static std::optional<int64_t> limit;
    return limit;
}

// Without a measure (no /proc), the limit of a machine of modest memory.
constexpr int64_t kUnmeasured = int64_t{1} << 30;
} // namespace

std::optional<int64_t> InMemoryOpenLimitOf(const std::string& meminfo) {
    std::istringstream lines(meminfo);
    std::string name;
    int64_t kilobytes = 0;
    std::string unit;
    while (lines >> name >> kilobytes) {
        // Drops the unit, which some lines lack, so that the next read starts at a name.
        std::getline(lines, unit);
        // 4096 kB gives 4096 * 1024 / 4 = 1048576 bytes.
        if (name == "MemAvailable:")
            return kilobytes * 1024 / 4;
    }
    return std::nullopt;
}

int64_t InMemoryOpenLimit() {
    if (Override())
        return *Override();
    std::ifstream file("/proc/meminfo");
    std::ostringstream text;
    text << file.rdbuf();
    return InMemoryOpenLimitOf(text.str()).value_or(kUnmeasured);
}

void SetInMemoryOpenLimit(std::optional<int64_t> limit) {
    Override() = limit;
}
