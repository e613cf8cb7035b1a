#pragma once

// The login key the hall issues and the server checks, as text that fits the login packet's
// 228-byte key field:
//
//   <account>:<table>:<seat>:<expiry>:<mac>
//
// account  1-16 characters of A-Z a-z 0-9 _ . -   (the account field of the login packet)
// table    decimal 1..65535
// seat     decimal 0..3 (seat index; seat bit 1 << seat)
// expiry   decimal seconds since 1970 (UTC) after which the key is refused
// mac      64 lower-case hex digits: HMAC-SHA-256 over "<account>:<table>:<seat>:<expiry>"
//          with the shared secret of the hall and the server
//
// This part only parses and formats; the MAC itself is computed by the programs (Qt Core).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qfpy::server {

inline constexpr std::size_t kMaxAccountLength = 16;
inline constexpr std::size_t kMacHexDigits = 64;
inline constexpr int kMaxTableId = 65535;

struct LoginKeyFields {
    std::string account;
    int table = 0;
    int seat = 0;
    std::uint64_t expiry = 0;
    std::string mac; // hex

    // The text the MAC covers.
    std::string SignedText() const;
    // The whole key.
    std::string Format() const;
};

bool IsValidAccount(std::string_view account);

// nullopt for anything not exactly of the form above.
std::optional<LoginKeyFields> ParseLoginKey(std::string_view key);

// Constant-time comparison of two MACs in hex.
bool SameMac(std::string_view a, std::string_view b);

} // namespace qfpy::server
