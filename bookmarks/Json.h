// A small JSON value with its reader and writer, for the bookmark files: objects, arrays, strings
// (UTF-8), integers, booleans and null. A reader of files others may write: its input is bounded
// in depth and every fault is an error, never a crash.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class JsonValue {
public:
    enum class Kind : uint8_t { Null, Bool, Integer, String, Array, Object };

    JsonValue() = default;
    static JsonValue Bool(bool value);
    static JsonValue Integer(int64_t value);
    static JsonValue String(std::string utf8);
    static JsonValue Array();
    static JsonValue Object();

    Kind Type() const { return kind_; }
    // Each raises JsonError when the value is of another kind.
    bool AsBool() const;
    int64_t AsInteger() const;
    const std::string& AsString() const;
    const std::vector<JsonValue>& Items() const;
    // The member named name, or nullptr when there is none (or this is no object).
    const JsonValue* Member(const std::string& name) const;

    JsonValue& Add(JsonValue item);
    JsonValue& Set(const std::string& name, JsonValue value);

    // The value as JSON text: members in the order they were set, two spaces an indent.
    std::string Write() const;

private:
    void WriteTo(std::string& out, int depth) const;

    Kind kind_ = Kind::Null;
    bool bool_ = false;
    int64_t integer_ = 0;
    std::string string_;
    std::vector<JsonValue> items_;
    std::vector<std::pair<std::string, JsonValue>> members_;
};

// Reads text as one JSON value; raises JsonError naming what is wrong and where (a byte offset).
// Numbers must be integers that fit 64 bits; nesting deeper than 64 is refused.
JsonValue ReadJson(std::string_view text);
