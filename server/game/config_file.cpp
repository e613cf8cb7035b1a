/*
 * Parses the server configuration text line by line into a key-value map. It records an error for
 * each bad line and keeps going, so one pass reports every problem.
 */
#include "game/config_file.h"

#include <algorithm>

namespace qfpy::server {

namespace {

std::string_view Trim(std::string_view text)
{
    // Carriage returns count as blanks, so files with CRLF line ends parse like LF files.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool IsKey(std::string_view key)
{
    if (key.empty())
        return false;
    for (char c : key) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

} // namespace

ConfigFile ParseConfig(std::string_view text)
{
    ConfigFile config;
    if (text.size() > kMaxConfigBytes) {
        config.errors.push_back("file larger than " + std::to_string(kMaxConfigBytes) + " bytes");
        return config;
    }
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    // "<=" also processes the text after the last newline. An empty text yields one empty line,
    // which is skipped.
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view raw = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        // A zero byte rejects the whole line before any trimming or key check.
        if (raw.find('\0') != std::string_view::npos) {
            config.errors.push_back(where + "zero byte");
            continue;
        }
        const std::string_view line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            config.errors.push_back(where + "expected key = value");
            continue;
        }
        const std::string key(Trim(line.substr(0, equals)));
        // Keys with upper-case letters, spaces inside or other punctuation fail here; an empty
        // value after "=" is allowed.
        if (!IsKey(key)) {
            config.errors.push_back(where + "bad key");
            continue;
        }
        // emplace keeps the first value of a key; a repeat only adds an error naming the later
        // line.
        if (!config.values.emplace(key, std::string(Trim(line.substr(equals + 1)))).second)
            config.errors.push_back(where + "key " + key + " given twice");
    }
    return config;
}

} // namespace qfpy::server
