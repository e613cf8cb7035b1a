#pragma once

// Small settings files in the ordinary Windows INI format, as a Windows program writes them: GBK
// text, "[section]" lines, "key=value" lines, ";" comment lines, CRLF line ends (a lone CR or LF
// ends a line too, and CRs before a line end belong to the end, never to a value). Section and key
// names compare without regard to ASCII case; names and values are read without the blanks
// around them.
//
// Every operation reads the file afresh. A rewrite edits only the lines it must: every other line
// keeps its bytes and its line end, and new lines take the file's first line end (CRLF in a new
// file). It goes through a temporary file in the same folder that replaces the old one in one
// rename, so a crash leaves the old file or the new one, never half a file. Failures of the file
// access are ignored: reads answer empty text, writes leave the file as it was.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace qfpy::session {

// Longest value `GetIniKey` returns, in bytes of GBK (a two-byte character is never cut).
inline constexpr std::size_t kIniValueMaxLength = 1023;

// The keys of one section as the file held them at one read: each answers as `GetIniKey` of the
// file would while the file stays unchanged. For readers of many keys of one section, which
// would otherwise read and parse the whole file once per key.
class IniSectionKeys {
public:
    // As IniFile::GetIniKey for this section.
    std::string GetIniKey(std::string_view key) const;

private:
    friend class IniFile;
    // By ASCII-lower-case name, the first key of each name, its value as GetIniKey answers it.
    std::unordered_map<std::string, std::string> m_values;
};

class IniFile {
public:
    // The full path, folder and file name joined by "\" (the separator files are named with
    // here). Opening the file turns every "\" into "/".
    const std::string& INIFileName() const { return m_iniFileName; }
    void SetINIFileName(std::string path) { m_iniFileName = std::move(path); }
    // Sets `INIFileName` to `folder` without its trailing "\" characters, one "\", and
    // `fileName` without its leading "\" characters.
    void SetPath(std::string_view folder, std::string_view fileName);

    // The value of `key` in `section`, without surrounding blanks or one pair of enclosing quotes,
    // cut at kIniValueMaxLength bytes; empty text when the file, the section or the key is
    // missing. The first section of a name and the first key of a name in it count.
    std::string GetIniKey(std::string_view section, std::string_view key) const;
    // Creates or replaces the key, creating the section and the file as needed. Line breaks in
    // the value become spaces; characters GBK cannot hold become "?".
    void WriteIniKey(std::string_view section, std::string_view key, std::string_view value);
    // Several keys of one section in one rewrite of the file: the file ends exactly as after
    // `WriteIniKey` of each pair in order (keys that cannot be written are skipped, a later pair
    // of the same name replaces an earlier one).
    void WriteIniKeys(std::string_view section, std::span<const std::pair<std::string, std::string>> keys);
    // Every key of `section` in one read (an empty set when the file or the section is missing).
    IniSectionKeys GetIniSection(std::string_view section) const;
    // Removes the key from the section (every line of that key name in it).
    void DelIniKey(std::string_view section, std::string_view key);
    // Removes the section: its "[section]" line and every line up to the next section, for every
    // section of that name.
    void DelIniSec(std::string_view section);

private:
    std::string m_iniFileName;
};

using classIniFile = IniFile;

} // namespace qfpy::session
