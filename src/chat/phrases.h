#pragma once

// The quick phrases of "chat.ini": section "Phrase1" for list 1 and "Phrase2" for list 2, each
// with the count in key "num" and the phrases in keys "1" to num.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qfpy::chat {

inline constexpr const char* kPhraseFile = "chat.ini";
inline constexpr int kPhraseLists = 2;
// A phrase travels as its number in one byte: no list holds more.
inline constexpr int kMaxPhrases = 255;

using PhraseLists = std::array<std::vector<std::string>, kPhraseLists>;

// The count key read as a number: its leading decimal digits (none: 0), capped at kMaxPhrases.
int PhraseCount(std::string_view num);

// Both lists from the INI file at `path` (folder and file joined by "\" as the INI access
// names files). A missing or unreadable file, or a count that is no number, gives empty lists; a
// key missing below the count gives an empty phrase in its place.
PhraseLists ReadPhrases(const std::string& path);

} // namespace qfpy::chat
