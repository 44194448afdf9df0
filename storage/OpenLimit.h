// How large a file may be and still be read into memory at its Open: a quarter of the memory the
// system has available at that moment (MemAvailable in /proc/meminfo). A larger file is read from
// disk as its bytes are needed, so that any size opens at once in little memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

int64_t InMemoryOpenLimit();
// The limit from the text of /proc/meminfo; nothing when it names no MemAvailable.
std::optional<int64_t> InMemoryOpenLimitOf(const std::string& meminfo);
// Stands limit in for the measured one (tests open small files on demand with it); nothing puts
// the measure back.
void SetInMemoryOpenLimit(std::optional<int64_t> limit);
