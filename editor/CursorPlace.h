// How the status bar tells where the cell cursor stands.
#pragma once

#include <cstdint>
#include <string>

// The offset in hexadecimal and in decimal, and the byte in hexadecimal: "1F4 (500) = 41".
std::string CursorPlaceText(int64_t offset, uint8_t byte);
