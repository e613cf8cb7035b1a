/*
 * Parses and formats the colon-separated login key. ParseLoginKey splits it into exactly five
 * parts and then validates each one. SignedText and Format rebuild the text from fields. SameMac
 * compares MACs without stopping at the first differing byte.
 */
#include "game/login_key.h"

#include <array>
#include <charconv>
#include <limits>

namespace qfpy::server {

namespace {

constexpr char kSeparator = ':';
constexpr int kFields = 5;
constexpr int kLastSeat = 3;
constexpr std::size_t kMaxNumberDigits = 20;

bool IsAccountChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
        || c == '-';
}

bool IsLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Plain decimal digits only: no sign, no spaces, no leading zero unless the number is 0.
std::optional<std::uint64_t> Decimal(std::string_view text)
{
    // Refusing leading zeros gives each number one spelling, so SignedText reproduces exactly the
    // text that was signed. Twenty digits is the length of the largest 64-bit value; larger
    // twenty-digit values fail in from_chars as out of range.
    if (text.empty() || text.size() > kMaxNumberDigits || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string LoginKeyFields::SignedText() const
{
    return account + kSeparator + std::to_string(table) + kSeparator + std::to_string(seat) + kSeparator
        + std::to_string(expiry);
}

std::string LoginKeyFields::Format() const
{
    return SignedText() + kSeparator + mac;
}

bool IsValidAccount(std::string_view account)
{
    if (account.empty() || account.size() > kMaxAccountLength)
        return false;
    for (char c : account) {
        if (!IsAccountChar(c))
            return false;
    }
    return true;
}

std::optional<LoginKeyFields> ParseLoginKey(std::string_view key)
{
    std::array<std::string_view, kFields> parts;
    std::size_t at = 0;
    for (int i = 0; i < kFields; ++i) {
        // The last part runs to the end of the text, so any extra colon lands in the MAC and fails
        // its length or hex check.
        const std::size_t end = i + 1 < kFields ? key.find(kSeparator, at) : key.size();
        if (end == std::string_view::npos)
            return std::nullopt;
        parts[static_cast<std::size_t>(i)] = key.substr(at, end - at);
        at = end + 1;
    }
    LoginKeyFields fields;
    if (!IsValidAccount(parts[0]))
        return std::nullopt;
    fields.account = std::string(parts[0]);
    const auto table = Decimal(parts[1]);
    const auto seat = Decimal(parts[2]);
    const auto expiry = Decimal(parts[3]);
    // Ranges are checked before the casts to int: table 0 and seats above 3 are refused; any
    // expiry is accepted here.
    if (!table || *table < 1 || *table > kMaxTableId || !seat || *seat > kLastSeat || !expiry)
        return std::nullopt;
    fields.table = static_cast<int>(*table);
    fields.seat = static_cast<int>(*seat);
    fields.expiry = *expiry;
    if (parts[4].size() != kMacHexDigits)
        return std::nullopt;
    for (char c : parts[4]) {
        if (!IsLowerHex(c))
            return std::nullopt;
    }
    fields.mac = std::string(parts[4]);
    return fields;
}

bool SameMac(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // ORing every XOR visits all bytes whatever the first difference, so timing depends only on
    // the length.
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace qfpy::server
