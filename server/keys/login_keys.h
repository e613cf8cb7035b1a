#pragma once

// Issuing and checking login keys (format in game/login_key.h) with HMAC-SHA-256 over the
// shared secret, and reading that secret. Shared by the server, the hall and the load tool.

#include <cstdint>
#include <optional>
#include <string>

#include "game/login_key.h"

namespace qfpy::server {

// Environment variable that may hold the secret instead of a file.
inline constexpr const char* kSecretVariable = "QFPY_SECRET";
// A shorter secret is refused: it would be guessable.
inline constexpr std::size_t kMinSecretBytes = 16;

// The secret from `path` (its first line; surrounding white space removed) when a path is
// given, else from QFPY_SECRET. nullopt with the reason in `error` when neither holds one of at
// least kMinSecretBytes bytes.
std::optional<std::string> LoadSecret(const std::string& path, std::string& error);

std::string KeyMac(const std::string& secret, const std::string& signedText);
std::string IssueKey(const std::string& secret, const std::string& account, int table, int seat, std::uint64_t expiry);

enum class KeyCheck { Valid, Malformed, BadMac, WrongAccount, Expired };
const char* KeyCheckName(KeyCheck check);

// The key must parse, carry a MAC made with `secret`, name `account`, and (unless
// `ignoreExpiry`) not be past its expiry at `nowSeconds`.
KeyCheck CheckKey(const std::string& secret, const std::string& key, const std::string& account,
    std::uint64_t nowSeconds, bool ignoreExpiry, LoginKeyFields* fields = nullptr);

} // namespace qfpy::server
