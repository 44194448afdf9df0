// Lets an image go without stalling the window: returning a large buffer's pages to the system
// takes tens of milliseconds a GiB, so a large one is freed on a worker thread of its own.
#pragma once

#include <cstdint>
#include <memory>

// Frees what owner holds now when it is small, behind the window otherwise; everything handed over
// is freed before the program ends (a memory stream has an overload of its own beside it).
// memory, of size bytes, is the large buffer it frees, whose
// pages are returned in steps first (nullptr for none).
void ReleaseBehind(std::shared_ptr<void> owner, uint8_t* memory, int64_t size);
