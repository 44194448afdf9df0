// How the status bar tells where the cell cursor stands.
#pragma once

#include "document/ByteRange.h"

#include <cstdint>
#include <string>
#include <vector>

// The offset in hexadecimal and in decimal, and the byte in hexadecimal: "1F4 (500) = 41".
std::string CursorPlaceText(int64_t offset, uint8_t byte);
// The same, shortest last, for a panel too narrow for the whole: "1F4 (500) = 41", "1F4 = 41",
// "1F4".
std::vector<std::string> CursorPlaceForms(int64_t offset, uint8_t byte);
// What is selected, its length first, shortest last: "Selected 16 bytes at 1F4-203",
// "16 bytes at 1F4-203", "16 bytes at 1F4", "16 bytes".
std::vector<std::string> SelectionForms(ByteRange selected);
