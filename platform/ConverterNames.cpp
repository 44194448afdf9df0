#include "platform/ConverterNames.h"

#include <QStringDecoder>

#include <algorithm>

#include <unicode/ucnv.h>

namespace {
// The name users know a converter by ("windows-1251", not ICU's "ibm-5347_P100-1998"): its
// registered one where it has one.
const char* KnownName(const char* converter) {
    for (const char* standard : {"IANA", "MIME"}) {
        UErrorCode error = U_ZERO_ERROR;
        const char* name = ucnv_getStandardName(converter, standard, &error);
        if (U_SUCCESS(error) && name)
            return name;
    }
    return converter;
}
} // namespace

// ICU knows more converters than Qt opens by name; only those Qt opens can show a page.
std::vector<std::string> ConverterNames() {
    std::vector<std::string> names;
    const int32_t count = ucnv_countAvailable();
    for (int32_t i = 0; i < count; ++i) {
        const char* converter = ucnv_getAvailableName(i);
        if (!converter)
            continue;
        const char* name = KnownName(converter);
        if (QStringDecoder(name).isValid())
            names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}
