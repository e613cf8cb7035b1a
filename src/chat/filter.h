#pragma once

// The word filter every shown chat line passes through.

#include <array>
#include <string>
#include <string_view>

namespace qfpy::chat {

// The banned words, in the order they are removed: where two overlap, the longer goes first.
//   0-3   four names of national political leaders
//   4     one banned movement
//   5-7   one insult with each of the three written third-person pronouns
//   8-9   a longer insult, then its two-character stem
//   10-12 pornography: one character, then two words of two characters
//   13-14 two English swear words, lower case
inline constexpr std::size_t kBannedWordCount = 15;
extern const std::array<std::string_view, kBannedWordCount> kBannedWords;

// `FilterChatText`: every occurrence of each banned word removed, word after word in the order
// above, matching exactly (letter case counts).
std::string FilterChatText(std::string_view text);

} // namespace qfpy::chat
