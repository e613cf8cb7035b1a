/*
 * Reads the quick-phrase INI file and builds a computer player's public lines from it.
 * ReadPhraseFile loads at most kMaxPhraseFileBytes and passes them to ParsePhraseFile, which
 * decodes GBK to UTF-8 and scans the lines. For each of the two Phrase sections it keeps the first
 * value of every key, then turns "num" and keys 1..num into a phrase list. BotPhraseFor maps an
 * occasion through kPicks to one phrase and prefixes the speaker's name and kPublicLineSaid.
 * IsOwnPublicLine tests a line for that same prefix.
 */
#include "game/bot_chat.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "wire/gbk.h"

namespace qfpy::server {

namespace {

// One-based list and phrase number, as the file numbers them; BotPhraseFor subtracts one from each
// to index.
struct Pick {
    std::uint8_t list;
    std::uint8_t number;
};

// By list and number of the shipped "chat.ini": a greeting, praise for a bomb, another hand
// after a win, a hurry-up.
constexpr std::array<Pick, 4> kPicks{{{1, 1}, {1, 9}, {1, 12}, {1, 2}}};

// Only spaces and tabs are blanks here; carriage returns never reach it because lines are already
// split at them.
std::string_view Trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Folds only ASCII A-Z, so bytes of UTF-8 characters must match exactly.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Reads leading digits only and clamps at kMaxPhraseNumber, so the running value cannot overflow:
// "12abc" gives 12, "300" gives 255, "" or "x5" gives 0.
int Count(std::string_view num)
{
    int count = 0;
    for (char c : num) {
        if (c < '0' || c > '9')
            break;
        count = std::min(count * 10 + (c - '0'), kMaxPhraseNumber);
    }
    return count;
}

} // namespace

PhraseLists ParsePhraseFile(std::span<const std::uint8_t> gbk)
{
    // Decoded before it is parsed: a GBK trail byte may read as "[", "]" or "=".
    const std::string text = wire::GbkToUtf8(gbk);
    // keys[list]: the first value of each key name in the first section of that list's name.
    std::array<std::vector<std::pair<std::string, std::string>>, kPhraseListCount> keys;
    // A section name counts once: a second [Phrase1] sets current to -1, so its keys are dropped.
    std::array<bool, kPhraseListCount> seen{};
    // -1 means "no counted section", so lines before the first header or under other headers are
    // skipped.
    int current = -1;
    std::size_t at = 0;
    while (at < text.size()) {
        // Splitting at either CR or LF turns CRLF into a line plus an empty line, which the
        // empty-line check drops.
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = Trim(std::string_view(text).substr(at, end - at));
        // When end is text.size(), at passes the end and the loop stops.
        at = end + 1;
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // A "[" with no "]" gives an empty name, which matches no list but still closes the
            // current section.
            const std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? 0 : close - 1));
            current = -1;
            for (int list = 0; list < kPhraseListCount; ++list)
                if (SameName(name, "Phrase" + std::to_string(list + 1)) && !seen[list]) {
                    seen[list] = true;
                    current = list;
                }
            continue;
        }
        const std::size_t equals = line.find('=');
        if (current < 0 || equals == std::string_view::npos)
            continue;
        const std::string key(Trim(line.substr(0, equals)));
        auto& section = keys[static_cast<std::size_t>(current)];
        // Only the first value of a key (in any ASCII case) is kept; later repeats in the section
        // are ignored.
        if (std::none_of(section.begin(), section.end(), [&](const auto& kv) { return SameName(kv.first, key); }))
            section.emplace_back(key, std::string(Trim(line.substr(equals + 1))));
    }
    PhraseLists lists;
    for (int list = 0; list < kPhraseListCount; ++list) {
        const auto& section = keys[static_cast<std::size_t>(list)];
        // A missing key gives an empty string, so gaps keep later phrases at their numbers.
        const auto value = [&](std::string_view key) {
            for (const auto& [k, v] : section)
                if (SameName(k, key))
                    return v;
            return std::string();
        };
        // For example, num=3 with only keys 1 and 3 gives the list {phrase 1, "", phrase 3}.
        const int count = Count(value("num"));
        for (int i = 1; i <= count; ++i)
            lists[static_cast<std::size_t>(list)].push_back(value(std::to_string(i)));
    }
    return lists;
}

PhraseLists ReadPhraseFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    std::vector<std::uint8_t> bytes;
    char c = 0;
    // Reads up to one byte past the limit, so a file of exactly kMaxPhraseFileBytes is accepted
    // and a larger one is caught below.
    while (bytes.size() <= kMaxPhraseFileBytes && file.get(c))
        bytes.push_back(static_cast<std::uint8_t>(c));
    if (bytes.size() > kMaxPhraseFileBytes)
        return {};
    return ParsePhraseFile(bytes);
}

std::optional<BotPhrase> BotPhraseFor(const PhraseLists& lists, BotChatOccasion occasion, std::string_view name)
{
    // kPicks is indexed by the occasion's value, so its order must match Greeting, Bomb, WonHand,
    // LongWait.
    const Pick pick = kPicks[static_cast<std::size_t>(occasion)];
    const auto& list = lists[pick.list - 1u];
    // A list too short for the number, or an empty phrase there, gives nothing: Bomb picks list 1
    // number 9, so a list of eight phrases yields nullopt.
    if (pick.number > list.size() || list[pick.number - 1u].empty())
        return std::nullopt;
    return BotPhrase{pick.list, pick.number, std::string(name) + std::string(kPublicLineSaid) + list[pick.number - 1u]};
}

bool IsOwnPublicLine(std::string_view text, std::string_view name)
{
    // The name as the clients read it from their seat packets (GBK there and back).
    const std::vector<std::uint8_t> gbk = wire::Utf8ToGbk(name);
    // The name goes through GBK and back, so a name that changes in that round trip is compared in
    // the form clients display.
    const std::string start = wire::GbkToUtf8(gbk) + std::string(kPublicLineSaid);
    // substr clamps to the text's length, so a text shorter than the prefix simply compares
    // unequal.
    return text.substr(0, start.size()) == start;
}

} // namespace qfpy::server
