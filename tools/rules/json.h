#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A small strict JSON reader for one request line: objects, arrays, integers, strings,
// true/false/null. Fractions and exponents are refused (card codes and types are integers),
// so are duplicate keys, trailing text, nesting deeper than kMaxDepth and more than
// kMaxElements values in one line.
namespace qfpy::rules_tool {

struct JsonValue {
    enum class Kind { Null, Bool, Integer, String, Array, Object };

    // Defined where JsonValue is complete: a vector of pairs holding JsonValue needs it.
    JsonValue();
    ~JsonValue();
    JsonValue(const JsonValue&);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(const JsonValue&);
    JsonValue& operator=(JsonValue&&) noexcept;

    Kind kind = Kind::Null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::string text;
    std::vector<JsonValue> items; // Array
    std::vector<std::pair<std::string, JsonValue>> members; // Object, in line order

    const JsonValue* Find(std::string_view key) const;
};

inline constexpr int kMaxDepth = 8;
inline constexpr std::size_t kMaxElements = 4096;

struct JsonError {
    std::string message;
};

// On failure, `error` says what and at which byte of the line.
std::optional<JsonValue> ParseJson(std::string_view line, JsonError& error);

// Writes `text` as a JSON string literal.
std::string QuoteJson(std::string_view text);

} // namespace qfpy::rules_tool
