// One stored value of a form description: a number, a flag, a text, a list or a set of fields.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TPropField;

struct TPropValue {
    enum class Kind { Empty, Int, Bool, Text, List, Fields };
    Kind kind = Kind::Empty;
    int64_t number = 0;
    bool flag = false;
    std::string text;
    std::vector<TPropValue> items;
    // A struct of its own rather than a pair: a pair of an incomplete value cannot be a member of
    // that value in every compiler's library.
    std::vector<TPropField> fields;

    // A value of the wrong kind raises Exception naming the description error.
    int64_t AsInt() const;
    bool AsBool() const;
    const std::string& AsText() const;
    // The field named name, or nullptr.
    const TPropValue* Field(const std::string& name) const;
    bool Contains(const std::string& item) const;
};

struct TPropField {
    std::string name;
    TPropValue value;
};
