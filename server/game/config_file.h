#pragma once

// The server's small configuration file: one "key = value" per line, "#" starts a comment
// line, blank lines are skipped. Keys are lower-case letters, digits and "_"; values are the
// rest of the line with surrounding spaces removed. A file larger than 64 KiB, a line without
// "=", a bad key, a key given twice or a zero byte is an error naming the line.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qfpy::server {

inline constexpr std::size_t kMaxConfigBytes = 64 * 1024;

struct ConfigFile {
    std::map<std::string, std::string> values;
    std::vector<std::string> errors; // "line 3: ..." each
};

ConfigFile ParseConfig(std::string_view text);

} // namespace qfpy::server
