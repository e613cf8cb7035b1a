/*
 * Loads the server secret from the first line of a file or from an environment variable. It issues
 * and checks login keys carrying account, table, seat and expiry. Each key is signed with a hex
 * HMAC-SHA256 of the fields' signed text, keyed by the secret. CheckKey parses, recomputes and
 * compares the MAC, then checks account and expiry, in that order.
 */
#include "keys/login_keys.h"

#include <cstdlib>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>

namespace qfpy::server {

namespace {

// A secret file is a few bytes; anything larger is not one.
constexpr qint64 kMaxSecretFileBytes = 4096;

// Trims whitespace at both ends before the length check, so padding never counts toward
// kMinSecretBytes. A short secret sets the error, naming where it came from, and yields nullopt.
std::optional<std::string> Usable(QByteArray secret, const std::string& where, std::string& error)
{
    secret = secret.trimmed();
    if (static_cast<std::size_t>(secret.size()) < kMinSecretBytes) {
        error = where + " holds no secret of at least " + std::to_string(kMinSecretBytes) + " bytes";
        return std::nullopt;
    }
    return secret.toStdString();
}

} // namespace

// A nonempty path wins over the environment. Only the first 4096 bytes are read and only text
// before the first newline is kept. An unset variable is an error; a set but short one fails in
// Usable.
std::optional<std::string> LoadSecret(const std::string& path, std::string& error)
{
    if (!path.empty()) {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) {
            error = "cannot read the secret file " + path + ": " + file.errorString().toStdString();
            return std::nullopt;
        }
        const QByteArray content = file.read(kMaxSecretFileBytes);
        const qsizetype newline = content.indexOf('\n');
        return Usable(newline < 0 ? content : content.left(newline), "the secret file " + path, error);
    }
    const char* value = std::getenv(kSecretVariable);
    if (!value) {
        error = std::string("no secret: give --secret-file FILE or set ") + kSecretVariable;
        return std::nullopt;
    }
    return Usable(QByteArray(value), kSecretVariable, error);
}

// The secret is the HMAC key and the signed text the message; the 32-byte digest becomes 64 hex
// characters.
std::string KeyMac(const std::string& secret, const std::string& signedText)
{
    const QByteArray mac = QMessageAuthenticationCode::hash(
        QByteArray::fromStdString(signedText), QByteArray::fromStdString(secret), QCryptographicHash::Sha256);
    return mac.toHex().toStdString();
}

std::string IssueKey(const std::string& secret, const std::string& account, int table, int seat, std::uint64_t expiry)
{
    LoginKeyFields fields;
    fields.account = account;
    fields.table = table;
    fields.seat = seat;
    fields.expiry = expiry;
    fields.mac = KeyMac(secret, fields.SignedText());
    return fields.Format();
}

const char* KeyCheckName(KeyCheck check)
{
    switch (check) {
    case KeyCheck::Valid:
        return "valid";
    case KeyCheck::Malformed:
        return "malformed";
    case KeyCheck::BadMac:
        return "bad MAC";
    case KeyCheck::WrongAccount:
        return "another account's key";
    case KeyCheck::Expired:
        return "expired";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

// A forged key reports BadMac even when also expired, since the MAC is checked first. Expiry equal
// to now still passes: expiry 100 with now 100 is valid, with now 101 expired. The fields are
// written out only for a valid key.
KeyCheck CheckKey(const std::string& secret, const std::string& key, const std::string& account,
    std::uint64_t nowSeconds, bool ignoreExpiry, LoginKeyFields* fields)
{
    const auto parsed = ParseLoginKey(key);
    if (!parsed)
        return KeyCheck::Malformed;
    if (!SameMac(parsed->mac, KeyMac(secret, parsed->SignedText())))
        return KeyCheck::BadMac;
    if (parsed->account != account)
        return KeyCheck::WrongAccount;
    if (!ignoreExpiry && parsed->expiry < nowSeconds)
        return KeyCheck::Expired;
    if (fields)
        *fields = *parsed;
    return KeyCheck::Valid;
}

} // namespace qfpy::server
