// A benchmark's label that gives its goal, the figure measured against it, and whether the goal
// is met, so that a missed goal says so on its own line.
#pragma once

#include <cstdio>
#include <string>

inline std::string GoalLabel(const std::string& goal, double figure, double most,
                             const std::string& more = {}) {
    char line[64];
    std::snprintf(line, sizeof line, ": %.2f, %s", figure, figure <= most ? "met" : "MISSED");
    return "goal: " + goal + line + (more.empty() ? "" : "; " + more);
}
