#pragma once

// Character-wise helpers for chat lines (UTF-8 inside the program). Every count here is in
// characters, never bytes; a malformed byte counts as one character of its own.

#include <string>
#include <string_view>
#include <vector>

namespace qfpy::chat {

// Columns of the chat history a line may fill before the rest goes on to the next entry.
inline constexpr int kHistoryColumns = 44;
// Characters of a line the ticker shows.
inline constexpr std::size_t kTickerCharacters = 45;

// The UTF-8 characters of `text`, each as its own string.
std::vector<std::string_view> Characters(std::string_view text);

// Columns a character takes in the history: two for a character GBK writes in two bytes, one
// for a single-byte (ASCII) one.
int Columns(std::string_view character);

// The history entries of a line: a piece ends as soon as it holds kHistoryColumns columns or
// more, the rest starts the next piece, and every piece after the first gets one leading space.
// No character is dropped; an empty line gives one empty entry.
std::vector<std::string> HistoryPieces(std::string_view line);

// The first `count` characters of `text`.
std::string FirstCharacters(std::string_view text, std::size_t count);
// `text` without its first `count` characters.
std::string DropCharacters(std::string_view text, std::size_t count);
std::size_t CharacterCount(std::string_view text);

// Every occurrence of `from` replaced by `to`, left to right, not rescanning what was put in.
// An empty `from` changes nothing.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// `text` without ASCII spaces at both ends.
std::string_view TrimSpaces(std::string_view text);

} // namespace qfpy::chat
