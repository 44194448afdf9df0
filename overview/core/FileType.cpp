#include "overview/core/FileType.h"

#include <magic.h>

#include <memory>
#include <type_traits>

namespace {
struct CloseMagic {
    void operator()(magic_t cookie) const { magic_close(cookie); }
};
} // namespace

std::string FileTypeOf(std::span<const uint8_t> head, const std::string& database) {
    if (head.empty())
        return "empty";
    // No MAGIC_COMPRESS: a compressed file is named, never unpacked; and no symlink or device
    // flags, as only bytes are looked at.
    const std::unique_ptr<std::remove_pointer_t<magic_t>, CloseMagic> cookie(
        magic_open(MAGIC_NONE));
    if (!cookie || magic_load(cookie.get(), database.empty() ? nullptr : database.c_str()) != 0)
        return "unknown";
    const char* type = magic_buffer(cookie.get(), head.data(), head.size());
    if (!type || !*type)
        return "unknown";
    return type;
}
