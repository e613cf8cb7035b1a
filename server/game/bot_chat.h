#pragma once

// What the computer players say: a quick phrase by list and number from the same "chat.ini" the
// client ships, composed as a person's client composes a public phrase (the speaker's name,
// "说道： ", the phrase), so every client shows it the same way and its bubble shows the
// receiver's own text for that list and number.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qfpy::server {

inline constexpr int kPhraseListCount = 2;
// A phrase's number travels in one byte.
inline constexpr int kMaxPhraseNumber = 255;
// The files are a few hundred bytes; anything this large is refused unread.
inline constexpr std::size_t kMaxPhraseFileBytes = 1 << 20;

// A public line must begin with the sender's own name and this.
inline constexpr std::string_view kPublicLineSaid = "说道： ";

using PhraseLists = std::array<std::vector<std::string>, kPhraseListCount>;

// The phrases of an INI file in GBK: sections "Phrase1" and "Phrase2" (names without regard to
// ASCII case, the first section of a name counts), "num" the count (its leading digits, at most
// kMaxPhraseNumber), keys "1" to num the phrases (blanks around them dropped; a missing key
// gives an empty phrase). Anything else is ignored; damaged text gives what could be read.
PhraseLists ParsePhraseFile(std::span<const std::uint8_t> gbk);
// The file at `path`; a missing, unreadable or oversized file gives empty lists.
PhraseLists ReadPhraseFile(const std::string& path);

// The occasions a computer player speaks on.
enum class BotChatOccasion : std::uint8_t { Greeting, Bomb, WonHand, LongWait };

struct BotPhrase {
    std::uint8_t list = 0; // 1 or 2
    std::uint8_t number = 0; // from 1
    std::string text; // the composed line
};

// The phrase for an occasion, when the lists hold it (nothing otherwise).
std::optional<BotPhrase> BotPhraseFor(const PhraseLists& lists, BotChatOccasion occasion, std::string_view name);

// True when a public line is under the sender's own name: it begins with `name` + "说道： ".
bool IsOwnPublicLine(std::string_view text, std::string_view name);

} // namespace qfpy::server
