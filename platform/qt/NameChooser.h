// The small dialog that chooses one of many names: a filter box above the list, OK and Cancel.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

std::optional<std::string> ChooseNameIn(QWidget* parent, const std::string& caption,
                                        const std::vector<std::string>& names,
                                        const std::string& current);
