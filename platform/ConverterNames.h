// The names of every converter this system has that reads bytes as text, as it names them.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> ConverterNames();
