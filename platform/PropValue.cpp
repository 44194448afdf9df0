/*
 * Gives checked access to a stored value: the As methods raise an Exception when the kind differs
 * and convert nothing, while the two lookups report absence through their result.
 */
#include "platform/PropValue.h"

#include "storage/Exceptions.h"

#include <algorithm>

namespace {
[[noreturn]] void WrongKind(const char* wanted) {
    throw Exception(std::string("Invalid property value: ") + wanted + " expected");
}
} // namespace

TPropValue::TPropValue() = default;
TPropValue::TPropValue(const TPropValue&) = default;
TPropValue::TPropValue(TPropValue&&) noexcept = default;
TPropValue& TPropValue::operator=(const TPropValue&) = default;
TPropValue& TPropValue::operator=(TPropValue&&) noexcept = default;
TPropValue::~TPropValue() = default;

// A flag or a text such as "5" is refused too, not converted.
int64_t TPropValue::AsInt() const {
    if (kind != Kind::Int)
        WrongKind("number");
    return number;
}

bool TPropValue::AsBool() const {
    if (kind != Kind::Bool)
        WrongKind("True or False");
    return flag;
}

const std::string& TPropValue::AsText() const {
    if (kind != Kind::Text)
        WrongKind("text");
    return text;
}

// Names are compared exactly, case included, and the first match wins. The pointer refers into
// fields, so it holds only while they are unchanged.
const TPropValue* TPropValue::Field(const std::string& name) const {
    for (const auto& [key, value] : fields)
        if (key == name)
            return &value;
    return nullptr;
}

// Items that are not texts are passed over, and an empty list gives false.
bool TPropValue::Contains(const std::string& item) const {
    return std::any_of(items.begin(), items.end(),
                       [&](const TPropValue& v) { return v.kind == Kind::Text && v.text == item; });
}
