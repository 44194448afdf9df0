// Puts bytes in front of a window as the file it shows, the way an Open hands a file over, for
// the benchmarks that drive the editor on an image of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class MemorySource;
class TForm1;

// Shows bytes (taken as they are, not copied) as form's file, with the image positioned at start
// for the next page rendering. The page is not drawn.
void ShowImage(TForm1& form, std::shared_ptr<MemorySource> bytes, int64_t start = 0);
// The same for a copy of bytes.
void ShowImage(TForm1& form, std::span<const uint8_t> bytes, int64_t start = 0);

// Types a byte into cell n of the page (41 and 7F by turns, page after page) as the user would,
// and returns the seconds its write-back took.
double TimedWriteBack(TForm1& form, int n);

// size bytes that differ from cell to cell and from page to page.
std::vector<uint8_t> PatternBytes(int64_t size);
