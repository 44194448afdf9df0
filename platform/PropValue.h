// One stored value of a form description: a number, a flag, a text, a list or a set of fields.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TPropValue {
    enum class Kind { Empty, Int, Bool, Text, List, Fields };
    Kind kind = Kind::Empty;
    int64_t number = 0;
    bool flag = false;
    std::string text;
    std::vector<TPropValue> items;
    std::vector<std::pair<std::string, TPropValue>> fields;

    // Defaulted out of line: clang would make the implicit ones inside the class, where the
    // pairs that hold a TPropValue are not yet complete types.
    TPropValue();
    TPropValue(const TPropValue&);
    TPropValue(TPropValue&&) noexcept;
    TPropValue& operator=(const TPropValue&);
    TPropValue& operator=(TPropValue&&) noexcept;
    ~TPropValue();

    // A value of the wrong kind raises Exception naming the description error.
    int64_t AsInt() const;
    bool AsBool() const;
    const std::string& AsText() const;
    // The field named name, or nullptr.
    const TPropValue* Field(const std::string& name) const;
    bool Contains(const std::string& item) const;
};
