/*
 * Parses one line of JSON that allows only whole numbers, with limits on nesting depth and on the
 * total count of values, and quotes strings for output. Parser keeps a single byte cursor over a
 * string_view and descends recursively. Value chooses Object, Array, String, Integer or a literal
 * from the first character. Any failure stores its message through Fail and returns false up the
 * chain, and Document adds the cursor's byte offset. Objects keep their members in input order and
 * refuse duplicate keys, and Find looks a key up by linear search.
 */
#include "json.h"

namespace qfpy::rules_tool {

JsonValue::JsonValue() = default;
JsonValue::~JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;

namespace {

class Parser {
public:
    explicit Parser(std::string_view line)
        : m_line(line)
    {
    }

    // The top-level value starts at depth 0; on failure the message gets the byte where parsing
    // stopped, e.g. "':' expected at byte 7".
    std::optional<JsonValue> Document(JsonError& error)
    {
        JsonValue value;
        if (!Value(value, 0)) {
            error.message = m_message + " at byte " + std::to_string(m_at);
            return std::nullopt;
        }
        SkipSpace();
        // Only whitespace may follow the value, so "1 2" fails here at byte 2.
        if (m_at != m_line.size()) {
            error.message = "unexpected text after the value at byte " + std::to_string(m_at);
            return std::nullopt;
        }
        return value;
    }

private:
    bool Fail(const char* message)
    {
        m_message = message;
        return false;
    }

    void SkipSpace()
    {
        while (m_at < m_line.size()
            && (m_line[m_at] == ' ' || m_line[m_at] == '\t' || m_line[m_at] == '\r' || m_line[m_at] == '\n')) {
            ++m_at;
        }
    }

    // Skips whitespace before the expected character, so its callers need not.
    bool Eat(char c)
    {
        SkipSpace();
        if (m_at < m_line.size() && m_line[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    // Matches at the cursor exactly, without skipping whitespace or checking what follows; Value
    // has already skipped the spaces.
    bool Word(std::string_view word)
    {
        if (m_line.substr(m_at, word.size()) != word) {
            return false;
        }
        m_at += word.size();
        return true;
    }

    bool Value(JsonValue& out, int depth)
    {
        // Counts every value in the whole document, object members and array items included, which
        // bounds the size even of a flat array.
        if (++m_elements > kMaxElements) {
            return Fail("too many values");
        }
        SkipSpace();
        if (m_at >= m_line.size()) {
            return Fail("value expected");
        }
        const char c = m_line[m_at];
        if (c == '{') {
            return Object(out, depth);
        }
        if (c == '[') {
            return Array(out, depth);
        }
        if (c == '"') {
            out.kind = JsonValue::Kind::String;
            return String(out.text);
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            return Integer(out);
        }
        if (Word("true") || Word("false")) {
            out.kind = JsonValue::Kind::Bool;
            // c is the first character of the matched word, so 't' means it was true.
            out.boolean = c == 't';
            return true;
        }
        if (Word("null")) {
            out.kind = JsonValue::Kind::Null;
            return true;
        }
        return Fail("value expected");
    }

    bool Object(JsonValue& out, int depth)
    {
        // Only containers check depth: the top-level container is at 0, so kMaxDepth nested
        // containers are accepted and the next one fails.
        if (depth >= kMaxDepth) {
            return Fail("nested too deep");
        }
        ++m_at;
        out.kind = JsonValue::Kind::Object;
        if (Eat('}')) {
            return true;
        }
        do {
            SkipSpace();
            // A trailing comma, as in {"a":1,}, arrives here and fails with "key expected"; in an
            // array, [1,] fails in Value with "value expected".
            if (m_at >= m_line.size() || m_line[m_at] != '"') {
                return Fail("key expected");
            }
            std::string key;
            if (!String(key)) {
                return false;
            }
            // Duplicates are found by a linear Find over the members read so far, so an object
            // with n keys costs about n*n/2 comparisons.
            if (out.Find(key) != nullptr) {
                return Fail("duplicate key");
            }
            if (!Eat(':')) {
                return Fail("':' expected");
            }
            JsonValue value;
            if (!Value(value, depth + 1)) {
                return false;
            }
            out.members.emplace_back(std::move(key), std::move(value));
        } while (Eat(','));
        // Fail returns false, so this is true only when the closing brace is found.
        return Eat('}') || Fail("',' or '}' expected");
    }

    bool Array(JsonValue& out, int depth)
    {
        if (depth >= kMaxDepth) {
            return Fail("nested too deep");
        }
        ++m_at;
        out.kind = JsonValue::Kind::Array;
        if (Eat(']')) {
            return true;
        }
        do {
            JsonValue value;
            if (!Value(value, depth + 1)) {
                return false;
            }
            out.items.push_back(std::move(value));
        } while (Eat(','));
        return Eat(']') || Fail("',' or ']' expected");
    }

    bool Integer(JsonValue& out)
    {
        // Up to 18 digits: far past any code, and no overflow of 64 bits.
        constexpr std::size_t kMaxDigits = 18;
        const bool negative = m_line[m_at] == '-';
        if (negative) {
            ++m_at;
        }
        const std::size_t first = m_at;
        std::int64_t value = 0;
        while (m_at < m_line.size() && m_line[m_at] >= '0' && m_line[m_at] <= '9') {
            // Checked before each digit is added: 18 nines, just under 10^18, fit easily in a
            // signed 64-bit value, and a 19th digit fails.
            if (m_at - first >= kMaxDigits) {
                return Fail("number too long");
            }
            value = value * 10 + (m_line[m_at] - '0');
            ++m_at;
        }
        const std::size_t digits = m_at - first;
        // A lone "0" is accepted, but "01" and a bare "-" are not; "-0" gives 0.
        if (digits == 0 || (digits > 1 && m_line[first] == '0')) {
            return Fail("malformed number");
        }
        // Without this check, "1.5" would end the number at 1 and fail later with a less specific
        // message.
        if (m_at < m_line.size() && (m_line[m_at] == '.' || m_line[m_at] == 'e' || m_line[m_at] == 'E')) {
            return Fail("only whole numbers are accepted");
        }
        out.kind = JsonValue::Kind::Integer;
        out.integer = negative ? -value : value;
        return true;
    }

    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void AppendUtf8(std::string& out, unsigned cp)
    {
        // Escapes give at most 0xFFFF, so three bytes suffice; e.g. 0xE9 becomes C3 A9 and 0x20AC
        // becomes E2 82 AC.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool String(std::string& out)
    {
        ++m_at; // opening quote
        while (m_at < m_line.size()) {
            const char c = m_line[m_at++];
            if (c == '"') {
                return true;
            }
            // Bytes of 0x80 and above pass through unchanged, so UTF-8 text in the input is kept
            // as it is.
            if (static_cast<unsigned char>(c) < 0x20) {
                return Fail("control character in string");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last byte leaves the loop and fails as an unterminated string.
            if (m_at >= m_line.size()) {
                break;
            }
            const char e = m_line[m_at++];
            switch (e) {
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
            case 'u': {
                constexpr std::size_t kHexDigits = 4;
                // The subtraction cannot underflow, because m_at has just moved past a character
                // inside the line.
                if (m_line.size() - m_at < kHexDigits) {
                    return Fail("short \\u escape");
                }
                unsigned cp = 0;
                for (std::size_t i = 0; i < kHexDigits; ++i) {
                    const int d = HexDigit(m_line[m_at++]);
                    if (d < 0) {
                        return Fail("bad \\u escape");
                    }
                    cp = cp * 16 + static_cast<unsigned>(d);
                }
                // Surrogate pairs are not combined, and a single half would not encode as valid
                // UTF-8, so any escape in this range is refused.
                if (cp >= 0xD800 && cp <= 0xDFFF) {
                    return Fail("surrogate escapes are not accepted");
                }
                AppendUtf8(out, cp);
                break;
            }
            default:
                return Fail("bad escape");
            }
        }
        return Fail("unterminated string");
    }

    std::string_view m_line;
    std::size_t m_at = 0;
    std::size_t m_elements = 0;
    std::string m_message;
};

} // namespace

// Returns a pointer to the first member with that key, or nullptr when the key is absent.
const JsonValue* JsonValue::Find(std::string_view key) const
{
    for (const auto& [name, value] : members) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

std::optional<JsonValue> ParseJson(std::string_view line, JsonError& error)
{
    return Parser(line).Document(error);
}

std::string QuoteJson(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace qfpy::rules_tool
