// What kind of file bytes are, in libmagic's words ("ELF 64-bit LSB executable, x86-64"), read
// from the bytes alone: no file name is trusted, no decompressor is run.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// How many of a file's first bytes are enough to tell its type.
constexpr int64_t kFileTypeHead = int64_t{256} << 10;

// "unknown" when libmagic cannot tell, or cannot load its database; "empty" for no bytes.
// database: the magic database to use, the system's when empty.
std::string FileTypeOf(std::span<const uint8_t> head, const std::string& database = {});
