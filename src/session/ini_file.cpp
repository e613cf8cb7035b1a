#include "session/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wire/gbk.h"

namespace qfpy::session {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kCrLf = "\r\n";

enum class LineKind : std::uint8_t { Other, Comment, Section, Key };

// One line of the file. `text` is kept as read, so a rewrite gives back every line it does not
// change byte for byte, whatever its bytes decode to.
struct Line {
    Bytes text; // without its line end
    std::string end; // "\r\n", "\n", "\r" (and runs of CRs), or "" on a last line without one
    LineKind kind = LineKind::Other;
    std::string name; // Section, Key: the name without surrounding blanks (UTF-8)
    std::string value; // Key: the value without surrounding blanks (UTF-8)
};

struct Document {
    std::vector<Line> lines;
    std::string newline{kCrLf}; // the line end of new lines: the file's first one
};

std::string_view Trim(std::string_view text, std::string_view blanks = kBlanks)
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool SameName(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Decoded first: a GBK trail byte can be "[", "\" or "]", never once it is UTF-8.
void Classify(Line& line)
{
    const std::string decoded = wire::GbkToUtf8(line.text);
    const std::string_view text = Trim(decoded);
    if (text.empty())
        return;
    if (text.front() == ';') {
        line.kind = LineKind::Comment;
    } else if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = std::string(Trim(text.substr(1, close - 1)));
        }
    } else if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
        line.kind = LineKind::Key;
        line.name = std::string(Trim(text.substr(0, equals)));
        line.value = std::string(Trim(text.substr(equals + 1)));
    }
}

// The parts one after another. Built by appending into reserved room rather than with
// operator+ on temporaries, which GCC 12's -Wrestrict misreads in optimised builds.
std::string Joined(std::initializer_list<std::string_view> parts)
{
    std::size_t size = 0;
    for (std::string_view part : parts)
        size += part.size();
    std::string result;
    result.reserve(size);
    for (std::string_view part : parts)
        result.append(part);
    return result;
}

Line MakeLine(std::string_view utf8)
{
    Line line;
    line.text = wire::Utf8ToGbk(utf8);
    Classify(line);
    return line;
}

// A line ends at a CR or an LF: a run of CRs with an optional LF after it is one line end (so
// CR LF, a lone CR, and the CR CR LF of "\r\n" written in text mode). "\r" and "\n" are below
// every GBK trail byte: splitting the raw bytes is safe.
Document Parse(const Bytes& bytes)
{
    Document document;
    bool newlineSeen = false;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t stop = start;
        while (stop < bytes.size() && bytes[stop] != '\r' && bytes[stop] != '\n')
            ++stop;
        std::size_t next = stop;
        while (next < bytes.size() && bytes[next] == '\r')
            ++next;
        if (next < bytes.size() && bytes[next] == '\n')
            ++next;
        Line line;
        line.text.assign(
            bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.begin() + static_cast<std::ptrdiff_t>(stop));
        line.end.assign(
            bytes.begin() + static_cast<std::ptrdiff_t>(stop), bytes.begin() + static_cast<std::ptrdiff_t>(next));
        if (!newlineSeen && !line.end.empty()) {
            document.newline = line.end;
            newlineSeen = true;
        }
        Classify(line);
        document.lines.push_back(std::move(line));
        start = next;
    }
    return document;
}

Bytes Serialize(const Document& document)
{
    Bytes bytes;
    for (const Line& line : document.lines) {
        bytes.insert(bytes.end(), line.text.begin(), line.text.end());
        bytes.insert(bytes.end(), line.end.begin(), line.end.end());
    }
    return bytes;
}

std::string OsPath(std::string_view iniFileName)
{
    std::string path(iniFileName);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The whole file, or nothing when it cannot be opened or read.
std::optional<Document> Load(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return Parse(bytes);
}

bool WriteAll(int fd, const Bytes& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Replaces the file with `document` through a temporary file in the same folder and one rename.
// The file keeps its permission bits; a new one gets 0666 less the umask.
void Save(const std::string& path, const Document& document)
{
    if (path.empty())
        return;
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    struct stat existing { };
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) {
        // Left by an earlier run of this process id that ended mid-write.
        ::unlink(temporary.c_str());
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    }
    if (fd < 0)
        return;
    bool ok = (!exists || ::fchmod(fd, mode) == 0) && WriteAll(fd, Serialize(document)) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0)
        ::unlink(temporary.c_str());
}

// A name the file can hold and give back: not empty, on one line, without the character that
// would end it early, and all of it in GBK.
bool Writable(std::string_view name, bool isSection)
{
    if (name.empty() || name.find_first_of("\r\n") != std::string_view::npos)
        return false;
    if (isSection ? name.find(']') != std::string_view::npos
                  : name.find('=') != std::string_view::npos || name.front() == ';' || name.front() == '[')
        return false;
    return wire::GbkToUtf8(wire::Utf8ToGbk(name)) == name;
}

// Index of the first "[section]" line of that name, or lines.size().
std::size_t FindSection(const Document& document, std::string_view section, std::size_t from = 0)
{
    for (std::size_t i = from; i < document.lines.size(); ++i)
        if (document.lines[i].kind == LineKind::Section && SameName(document.lines[i].name, section))
            return i;
    return document.lines.size();
}

// One past the last line of the section whose header is at `header`.
std::size_t SectionEnd(const Document& document, std::size_t header)
{
    std::size_t i = header + 1;
    while (i < document.lines.size() && document.lines[i].kind != LineKind::Section)
        ++i;
    return i;
}

void Insert(Document& document, std::size_t at, Line line)
{
    if (at == document.lines.size() && at > 0 && document.lines[at - 1].end.empty())
        document.lines[at - 1].end = document.newline;
    line.end = document.newline;
    document.lines.insert(document.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

// The longest start of UTF-8 text whose GBK bytes number at most `maxBytes`, never half of a
// two-byte character: the limit a Windows reader's buffer sets.
std::string CutGbkBytes(std::string_view text, std::size_t maxBytes)
{
    const Bytes gbk = wire::Utf8ToGbk(text);
    if (gbk.size() <= maxBytes)
        return std::string(text);
    std::size_t at = 0;
    while (at < gbk.size()) {
        const std::size_t length = gbk[at] > 0x80 && gbk[at] < 0xFF && at + 1 < gbk.size() ? 2 : 1;
        if (at + length > maxBytes)
            break;
        at += length;
    }
    return wire::GbkToUtf8(std::span<const std::uint8_t>(gbk.data(), at));
}

// A name as the comparisons of SameName see it.
std::string LowerName(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// What a reader gets of a key's value: one pair of enclosing quotes taken off, cut at
// kIniValueMaxLength bytes of GBK, without the blanks around it and without NUL characters.
std::string ValueText(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    std::string result(Trim(CutGbkBytes(value, kIniValueMaxLength), " "));
    std::erase(result, '\0');
    return result;
}

// Creates or replaces the key in the document, creating the section as needed; false when the
// section or key name cannot be written (the document is then unchanged).
bool SetKey(Document& document, std::string_view section, std::string_view key, std::string_view value)
{
    section = Trim(section);
    key = Trim(key);
    if (!Writable(section, true) || !Writable(key, false))
        return false;
    std::string oneLineValue(value);
    std::replace_if(
        oneLineValue.begin(), oneLineValue.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');

    const std::size_t header = FindSection(document, section);
    if (header == document.lines.size()) {
        if (!document.lines.empty() && !Trim(wire::GbkToUtf8(document.lines.back().text)).empty())
            Insert(document, document.lines.size(), Line{});
        Insert(document, document.lines.size(), MakeLine(Joined({"[", section, "]"})));
        Insert(document, document.lines.size(), MakeLine(Joined({key, "=", oneLineValue})));
        return true;
    }
    const std::size_t end = SectionEnd(document, header);
    std::size_t after = header + 1; // new keys go after the section's last key
    for (std::size_t i = header + 1; i < end; ++i) {
        Line& line = document.lines[i];
        if (line.kind != LineKind::Key)
            continue;
        if (SameName(line.name, key)) {
            Line replacement = MakeLine(Joined({line.name, "=", oneLineValue}));
            replacement.end = line.end;
            line = std::move(replacement);
            return true;
        }
        after = i + 1;
    }
    Insert(document, after, MakeLine(Joined({key, "=", oneLineValue})));
    return true;
}

} // namespace

void IniFile::SetPath(std::string_view folder, std::string_view fileName)
{
    const std::size_t folderEnd = folder.find_last_not_of('\\');
    folder = folderEnd == std::string_view::npos ? std::string_view{} : folder.substr(0, folderEnd + 1);
    const std::size_t nameStart = fileName.find_first_not_of('\\');
    fileName = nameStart == std::string_view::npos ? std::string_view{} : fileName.substr(nameStart);
    std::string path(folder);
    path += '\\';
    path += fileName;
    m_iniFileName = std::move(path);
}

std::string IniFile::GetIniKey(std::string_view section, std::string_view key) const
{
    try {
        section = Trim(section);
        key = Trim(key);
        const std::optional<Document> document = Load(OsPath(m_iniFileName));
        if (!document)
            return {};
        const std::size_t header = FindSection(*document, section);
        if (header == document->lines.size())
            return {};
        const std::size_t end = SectionEnd(*document, header);
        for (std::size_t i = header + 1; i < end; ++i) {
            const Line& line = document->lines[i];
            if (line.kind == LineKind::Key && SameName(line.name, key))
                return ValueText(line.value);
        }
        return {};
    } catch (...) {
        return {};
    }
}

IniSectionKeys IniFile::GetIniSection(std::string_view section) const
{
    IniSectionKeys keys;
    try {
        section = Trim(section);
        const std::optional<Document> document = Load(OsPath(m_iniFileName));
        if (!document)
            return keys;
        const std::size_t header = FindSection(*document, section);
        if (header == document->lines.size())
            return keys;
        const std::size_t end = SectionEnd(*document, header);
        for (std::size_t i = header + 1; i < end; ++i) {
            const Line& line = document->lines[i];
            if (line.kind == LineKind::Key)
                keys.m_values.try_emplace(LowerName(line.name), ValueText(line.value));
        }
    } catch (...) {
        keys.m_values.clear();
    }
    return keys;
}

std::string IniSectionKeys::GetIniKey(std::string_view key) const
{
    try {
        const auto found = m_values.find(LowerName(Trim(key)));
        return found == m_values.end() ? std::string() : found->second;
    } catch (...) {
        return {};
    }
}

void IniFile::WriteIniKey(std::string_view section, std::string_view key, std::string_view value)
{
    try {
        const std::string path = OsPath(m_iniFileName);
        Document document = Load(path).value_or(Document{});
        if (SetKey(document, section, key, value))
            Save(path, document);
    } catch (...) {
    }
}

void IniFile::WriteIniKeys(std::string_view section, std::span<const std::pair<std::string, std::string>> keys)
{
    try {
        const std::string path = OsPath(m_iniFileName);
        Document document = Load(path).value_or(Document{});
        bool written = false;
        for (const auto& [key, value] : keys)
            written = SetKey(document, section, key, value) || written;
        if (written)
            Save(path, document);
    } catch (...) {
    }
}

void IniFile::DelIniKey(std::string_view section, std::string_view key)
{
    try {
        section = Trim(section);
        key = Trim(key);
        const std::string path = OsPath(m_iniFileName);
        std::optional<Document> document = Load(path);
        if (!document)
            return;
        const std::size_t header = FindSection(*document, section);
        if (header == document->lines.size())
            return;
        auto& lines = document->lines;
        const auto first = lines.begin() + static_cast<std::ptrdiff_t>(header + 1);
        const auto last = lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(*document, header));
        const auto kept = std::remove_if(
            first, last, [&](const Line& line) { return line.kind == LineKind::Key && SameName(line.name, key); });
        if (kept == last)
            return;
        lines.erase(kept, last);
        Save(path, *document);
    } catch (...) {
    }
}

void IniFile::DelIniSec(std::string_view section)
{
    try {
        section = Trim(section);
        const std::string path = OsPath(m_iniFileName);
        std::optional<Document> document = Load(path);
        if (!document)
            return;
        bool removed = false;
        for (std::size_t header = FindSection(*document, section); header < document->lines.size();
             header = FindSection(*document, section, header)) {
            auto& lines = document->lines;
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(*document, header)));
            removed = true;
        }
        if (removed)
            Save(path, *document);
    } catch (...) {
    }
}

} // namespace qfpy::session
