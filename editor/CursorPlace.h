// How the status bar tells where the cell cursor stands.
#pragma once

#include "document/ByteRange.h"

#include <cstdint>
#include <string>
#include <vector>

// The offset in hexadecimal and in decimal, and the byte in hexadecimal: "1F4 (500) = 41".
std::string CursorPlaceText(int64_t offset, uint8_t byte);
// The same, shortest last, for a panel too narrow for the whole: "1F4 (500) = 41", "1F4 = 41".
std::vector<std::string> CursorPlaceForms(int64_t offset, uint8_t byte);
// What is selected, shortest last: "Selected 1F4-203 (16 bytes)", "1F4-203 (16 bytes)",
// "1F4-203".
std::vector<std::string> SelectionForms(ByteRange selected);
