/*
 * Builds, writes and reads trees of JSON values. A JsonValue carries a kind tag and storage for
 * every kind, and the tag decides what the checked accessors give out and what WriteTo writes.
 * Reading goes through a Reader that moves one position, at_, forward over the text: Value looks
 * at the next byte and hands over to the method for that form, which calls Value again for nested
 * values. A fault in the text throws JsonError with the position reached, so no partly read tree
 * gets out.
 */
#include "bookmarks/Json.h"

#include <charconv>
#include <utility>

// A maker sets kind_ together with the field that kind uses, because accessors and WriteTo choose
// by kind_ alone.
JsonValue JsonValue::Bool(bool value) {
    JsonValue made;
    made.kind_ = Kind::Bool;
    made.bool_ = value;
    return made;
}

JsonValue JsonValue::Integer(int64_t value) {
    JsonValue made;
    made.kind_ = Kind::Integer;
    made.integer_ = value;
    return made;
}

JsonValue JsonValue::String(std::string utf8) {
    JsonValue made;
    made.kind_ = Kind::String;
    made.string_ = std::move(utf8);
    return made;
}

JsonValue JsonValue::Array() {
    JsonValue made;
    made.kind_ = Kind::Array;
    return made;
}

JsonValue JsonValue::Object() {
    JsonValue made;
    made.kind_ = Kind::Object;
    return made;
}

// There is no conversion between kinds: an integer 1 is not taken as true.
bool JsonValue::AsBool() const {
    if (kind_ != Kind::Bool)
        throw JsonError("true or false expected");
    return bool_;
}

int64_t JsonValue::AsInteger() const {
    if (kind_ != Kind::Integer)
        throw JsonError("a whole number expected");
    return integer_;
}

const std::string& JsonValue::AsString() const {
    if (kind_ != Kind::String)
        throw JsonError("a text expected");
    return string_;
}

const std::vector<JsonValue>& JsonValue::Items() const {
    if (kind_ != Kind::Array)
        throw JsonError("a list expected");
    return items_;
}

// A search in the order of setting. The pointer leads into members_, so a later Set that adds a
// member may leave it dangling.
const JsonValue* JsonValue::Member(const std::string& name) const {
    for (const auto& [key, value] : members_)
        if (key == name)
            return &value;
    return nullptr;
}

// Does not look at the kind, so call it on a value made by Array(): on another kind the item is
// stored but neither Items nor WriteTo shows it. The reference holds only until the next Add.
JsonValue& JsonValue::Add(JsonValue item) {
    items_.push_back(std::move(item));
    return items_.back();
}

// A name already there keeps its place and gets the new value, so names stay unique and the
// written order is that of first setting. Like Add, it leaves the kind unchecked.
JsonValue& JsonValue::Set(const std::string& name, JsonValue value) {
    for (auto& [key, held] : members_)
        if (key == name)
            return held = std::move(value);
    members_.emplace_back(name, std::move(value));
    return members_.back().second;
}

namespace {
void WriteString(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        // As a plain char, a UTF-8 byte from 0x80 up could be negative and pass the test for
        // control characters below.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void Indent(std::string& out, int depth) {
    out += '\n';
    out.append(static_cast<size_t>(depth) * 2, ' ');
}
} // namespace

// depth is the indent of the line the value begins on; its items go one level deeper and its
// closing bracket returns to depth. The array of 1 and 2 at depth 0 puts each item on its own line
// after two spaces, while an empty one stays "[]".
void JsonValue::WriteTo(std::string& out, int depth) const {
    switch (kind_) {
    case Kind::Null:
        out += "null";
        return;
    case Kind::Bool:
        out += bool_ ? "true" : "false";
        return;
    case Kind::Integer:
        out += std::to_string(integer_);
        return;
    case Kind::String:
        WriteString(out, string_);
        return;
    case Kind::Array:
        out += '[';
        for (size_t i = 0; i < items_.size(); ++i) {
            out += i ? "," : "";
            Indent(out, depth + 1);
            items_[i].WriteTo(out, depth + 1);
        }
        if (!items_.empty())
            Indent(out, depth);
        out += ']';
        return;
    case Kind::Object:
        out += '{';
        for (size_t i = 0; i < members_.size(); ++i) {
            out += i ? "," : "";
            Indent(out, depth + 1);
            WriteString(out, members_[i].first);
            out += ": ";
            members_[i].second.WriteTo(out, depth + 1);
        }
        if (!members_.empty())
            Indent(out, depth);
        out += '}';
        return;
    }
}

std::string JsonValue::Write() const {
    std::string out;
    WriteTo(out, 0);
    out += '\n';
    return out;
}

namespace {
// Bounds the recursion, and with it the stack that a text of nothing but opening brackets can use
// up.
constexpr int kDeepest = 64;

// Every method starts at at_ and leaves it just after what it took. The text is only viewed, so it
// must outlive the reader; the values made hold their own copies.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Blanks may follow the value, but anything else is an error, so two values in a row are
    // refused.
    JsonValue Document() {
        JsonValue value = Value(0);
        SkipBlanks();
        if (at_ != text_.size())
            Fail("nothing may follow the value");
        return value;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw JsonError(what + " at byte " + std::to_string(at_));
    }

    void SkipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    // Moves at_ only on a full match, so Value can try one word after another. Nothing checks the
    // byte after the word: in "trues" the s is left for the caller, which refuses it.
    bool Take(std::string_view word) {
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    void Expect(char c) {
        SkipBlanks();
        if (at_ >= text_.size() || text_[at_] != c)
            Fail(std::string("'") + c + "' expected");
        ++at_;
    }

    // The outermost value has depth 0, so a value inside 64 containers is still read and one
    // inside 65 is refused.
    JsonValue Value(int depth) {
        if (depth > kDeepest)
            Fail("nested too deeply");
        SkipBlanks();
        if (at_ >= text_.size())
            Fail("a value expected");
        const char c = text_[at_];
        if (c == '{')
            return ObjectValue(depth);
        if (c == '[')
            return ArrayValue(depth);
        if (c == '"')
            return JsonValue::String(StringValue());
        if (Take("true"))
            return JsonValue::Bool(true);
        if (Take("false"))
            return JsonValue::Bool(false);
        if (Take("null"))
            return {};
        // Whatever matched no other form is tried as a number, so a stray byte ends in the "a
        // value expected" error there.
        return JsonValue::Integer(IntegerValue());
    }

    // Called with at_ on the opening brace. The empty object is handled first because the loop
    // demands a name on each turn; that also refuses a comma before the closing brace.
    JsonValue ObjectValue(int depth) {
        ++at_;
        JsonValue object = JsonValue::Object();
        SkipBlanks();
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            return object;
        }
        while (true) {
            SkipBlanks();
            if (at_ >= text_.size() || text_[at_] != '"')
                Fail("a member's name expected");
            std::string name = StringValue();
            // Set would quietly replace the earlier value, so a repeated name has to be caught
            // before it.
            if (object.Member(name))
                Fail("the member \"" + name + "\" is given twice");
            Expect(':');
            object.Set(name, Value(depth + 1));
            SkipBlanks();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            Expect('}');
            return object;
        }
    }

    // Mirrors ObjectValue: after a comma the loop wants another value, so "[1,]" fails on the
    // bracket.
    JsonValue ArrayValue(int depth) {
        ++at_;
        JsonValue array = JsonValue::Array();
        SkipBlanks();
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            return array;
        }
        while (true) {
            array.Add(Value(depth + 1));
            SkipBlanks();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            Expect(']');
            return array;
        }
    }

    int64_t IntegerValue() {
        const size_t begin = at_;
        if (at_ < text_.size() && text_[at_] == '-')
            ++at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
            ++at_;
        // Tested before converting, so 1.5 is refused by name instead of being read as 1 with ".5"
        // left over.
        if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E'))
            Fail("only whole numbers are taken");
        int64_t value = 0;
        const char* first = text_.data() + begin;
        const char* last = text_.data() + at_;
        const auto [end, error] = std::from_chars(first, last, value);
        // from_chars reports both a missing digit, as in a lone "-", and a value outside 64 bits:
        // 9223372036854775807 is taken, one more is out of range.
        if (begin == at_ || error != std::errc() || end != last)
            Fail(error == std::errc::result_out_of_range ? "a number out of range"
                                                         : "a value expected");
        return value;
    }

    // Each digit shifts the earlier ones up four bits: 00e9 goes through 0, 0, 0xe to 0xe9. The
    // length is checked once up front, so the loop may read without looking.
    unsigned Hex4() {
        if (at_ + 4 > text_.size())
            Fail("four hex digits expected");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= unsigned(c - 'A' + 10);
            else
                Fail("four hex digits expected");
        }
        return value;
    }

    // Splits the code into groups of six bits from the low end, with the length marked in the
    // first byte. 0xE9 needs two bytes: 0xC0|3 and 0x80|0x29, so C3 A9.
    static void PutUtf8(std::string& out, char32_t code) {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    char32_t Escaped() {
        char32_t code = Hex4();
        if (code >= 0xDC00 && code <= 0xDFFF)
            Fail("a lone low surrogate");
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (!Take("\\u"))
                Fail("a lone high surrogate");
            const char32_t low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF)
                Fail("a lone high surrogate");
            // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        return code;
    }

    // Called with at_ on the opening quote; serves member names as well as values. Returning at
    // the first unescaped quote is the only way out besides an error.
    std::string StringValue() {
        ++at_;
        std::string out;
        while (true) {
            if (at_ >= text_.size())
                Fail("a text is not closed");
            const char c = text_[at_++];
            if (c == '"')
                return out;
            // Only a raw control character is refused; the same one written as an escape is taken.
            if (static_cast<unsigned char>(c) < 0x20)
                Fail("a control character in a text");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size())
                Fail("a text is not closed");
            switch (const char e = text_[at_++]) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                PutUtf8(out, Escaped());
                break;
            default:
                Fail(std::string("an unknown escape \\") + e);
            }
        }
    }

    std::string_view text_;
    size_t at_ = 0;
};
} // namespace

JsonValue ReadJson(std::string_view text) {
    return Reader(text).Document();
}
