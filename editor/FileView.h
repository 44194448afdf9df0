// What the main window shows of the file in force beside its bytes: the slider, the page's start,
// the status panels, the commands it allows and the last search. ShowFile sets the window from
// one; what a view leaves out stays as it is.
#pragma once

#include "find/LastSearch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct FileView {
    std::optional<LastSearch> lastSearch{};
    std::optional<int64_t> sliderMax{};
    std::optional<int64_t> sliderPosition{};
    // Where the page is drawn from; none: where it stands.
    std::optional<int64_t> pageStart{};
    // The panels' texts from the first on; a panel left out keeps its text.
    std::vector<std::optional<std::string>> panels{};
    std::optional<bool> saveEnabled{};
    std::optional<bool> saveAsEnabled{};
};
