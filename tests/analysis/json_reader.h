/*
 * Parses a JSON text by recursive descent into a tree of JsonValue. JsonReader::parse starts
 * value(), which looks at the next character, calls string() or number() for scalars and itself
 * for members; all of them move the shared position at_ forward. Failure travels up as an empty
 * optional without backtracking. The resulting values own their text and do not need the input any
 * more.
 */
#pragma once
// A strict JSON reader for tests: it accepts exactly the JSON grammar (no
// trailing commas, no bare words) and keeps numbers as their text, so that a
// test can check both the syntax and the exact digits written.
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorbel::testing {

// Declared ahead because the object and array types name it before it is complete. JsonValue
// reaches both through shared_ptr, so copies of a value share their members.
struct JsonValue;
using JsonObject = std::map<std::string, JsonValue>;
using JsonArray = std::vector<JsonValue>;

// A type of its own, so that the variant tells the number 1 from the string "1".
struct JsonNumber {
    std::string text;
};

struct JsonValue {
    std::variant<std::nullptr_t, bool, JsonNumber, std::string, std::shared_ptr<JsonArray>, std::shared_ptr<JsonObject>>
        v;

    bool is_null() const { return std::holds_alternative<std::nullptr_t>(v); }
    // Asking for the wrong type throws std::bad_variant_access, and a missing key or index throws
    // std::out_of_range, so a test cannot go on with a default value.
    const std::string& string() const { return std::get<std::string>(v); }
    const std::string& number() const { return std::get<JsonNumber>(v).text; }
    const JsonArray& array() const { return *std::get<std::shared_ptr<JsonArray>>(v); }
    const JsonObject& object() const { return *std::get<std::shared_ptr<JsonObject>>(v); }
    const JsonValue& operator[](const std::string& key) const { return object().at(key); }
    const JsonValue& operator[](std::size_t i) const { return array().at(i); }
};

class JsonReader {
public:
    // The value the whole text holds, or nothing when it is not JSON.
    static std::optional<JsonValue> parse(std::string_view text) {
        JsonReader r(text);
        std::optional<JsonValue> v = r.value();
        r.space();
        // Whitespace may follow the value, but anything else makes the text invalid, as in "1 2".
        if (!v || r.at_ != text.size()) return std::nullopt;
        return v;
    }

private:
    explicit JsonReader(std::string_view text) : text_(text) {}

    void space() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r'))
            ++at_;
    }
    // Skips whitespace first and stays behind it even when c is not found.
    bool take(char c) {
        space();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Compares a prefix only: "nullx" passes here and fails later, because x is neither a
    // separator nor the end.
    bool word(std::string_view w) {
        if (text_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }

    std::optional<std::string> string() {
        if (!take('"')) return std::nullopt;
        std::string out;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return std::nullopt;
            const char e = text_[at_++];
            if (e == 'u') {
                if (at_ + 4 > text_.size()) return std::nullopt;
                const unsigned long code = std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16);
                at_ += 4;
                if (code >= 0x80) return std::nullopt;  // the writer escapes control characters only
                // Below 0x80 a code point is a single byte in UTF-8, so no encoding step is
                // needed.
                out += static_cast<char>(code);
            } else if (e == '"' || e == '\\' || e == '/') {
                out += e;
            } else {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<JsonValue> number() {
        const std::size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        const auto digits = [&] {
            const std::size_t from = at_;
            while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
            return at_ > from;
        };
        const std::size_t integer = at_;
        // The position integer lies behind the sign, so "-0" and "0.5" pass while "01" and "-01"
        // fail.
        if (!digits() || (text_[integer] == '0' && at_ - integer > 1)) return std::nullopt;
        // The comma expression steps over the point and then asks for a digit, so "1." fails.
        if (at_ < text_.size() && text_[at_] == '.' && (++at_, !digits())) return std::nullopt;
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (!digits()) return std::nullopt;
        }
        return JsonValue{JsonNumber{std::string(text_.substr(start, at_ - start))}};
    }

    std::optional<JsonValue> value() {
        space();
        if (at_ >= text_.size()) return std::nullopt;
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            auto object = std::make_shared<JsonObject>();
            // Emptiness is settled before the loop, which demands a member each time round. That
            // is also why a comma before the closing bracket fails: nothing valid follows it.
            if (take('}')) return JsonValue{object};
            do {
                std::optional<std::string> key = string();
                if (!key || !take(':')) return std::nullopt;
                std::optional<JsonValue> v = value();
                // emplace refuses a key that is already present, so a duplicate key makes the
                // whole text invalid.
                if (!v || !object->emplace(*key, *v).second) return std::nullopt;
            } while (take(','));
            if (!take('}')) return std::nullopt;
            return JsonValue{object};
        }
        if (c == '[') {
            ++at_;
            auto array = std::make_shared<JsonArray>();
            if (take(']')) return JsonValue{array};
            do {
                std::optional<JsonValue> v = value();
                if (!v) return std::nullopt;
                array->push_back(*v);
            } while (take(','));
            if (!take(']')) return std::nullopt;
            return JsonValue{array};
        }
        if (c == '"') {
            // The opening quote is still unread at this point, as string() takes it itself.
            std::optional<std::string> s = string();
            if (!s) return std::nullopt;
            return JsonValue{*s};
        }
        if (word("null")) return JsonValue{nullptr};
        if (word("true")) return JsonValue{true};
        if (word("false")) return JsonValue{false};
        // Whatever is left must be a number; a stray character fails there for want of a digit.
        return number();
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace quorbel::testing
