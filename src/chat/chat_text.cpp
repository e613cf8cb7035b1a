/*
 * Builds the character-wise chat helpers on the UTF-8 routines in wire, so every count is in
 * characters. Characters splits text by sequence length, HistoryPieces cuts lines by a GBK-style
 * column count, and the prefix, drop and count helpers work through Utf8Prefix and Utf8Length.
 */
#include "chat/chat_text.h"

#include "wire/utf8.h"

namespace qfpy::chat {

std::vector<std::string_view> Characters(std::string_view text)
{
    std::vector<std::string_view> characters;
    std::size_t at = 0;
    while (at < text.size()) {
        // A length of 0 is taken as 1, so a malformed byte becomes a character of its own and the
        // loop always advances.
        std::size_t length = wire::Utf8SequenceAt(text, at);
        if (length == 0)
            length = 1;
        characters.push_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

int Columns(std::string_view character)
{
    // Text reaches the chat decoded from GBK: everything beyond ASCII took two bytes there.
    return !character.empty() && static_cast<unsigned char>(character[0]) < 0x80 ? 1 : 2;
}

std::vector<std::string> HistoryPieces(std::string_view line)
{
    std::vector<std::string> pieces(1);
    int columns = 0;
    for (std::string_view character : Characters(line)) {
        // The limit is tested before a character is added, so a piece can run past 44 columns: 43
        // columns plus one two-column character gives 45.
        if (columns >= kHistoryColumns) {
            pieces.emplace_back(" ");
            columns = 0;
        }
        pieces.back() += character;
        columns += Columns(character);
    }
    return pieces;
}

std::string FirstCharacters(std::string_view text, std::size_t count)
{
    return std::string(wire::Utf8Prefix(text, count));
}

std::string DropCharacters(std::string_view text, std::size_t count)
{
    // The prefix's byte size decides where the remainder starts; a count past the end gives an
    // empty string.
    return std::string(text.substr(wire::Utf8Prefix(text, count).size()));
}

std::size_t CharacterCount(std::string_view text)
{
    return wire::Utf8Length(text);
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t at = 0;
    for (std::size_t found = text.find(from); found != std::string_view::npos; found = text.find(from, at)) {
        result.append(text.substr(at, found - at));
        result.append(to);
        at = found + from.size();
    }
    result.append(text.substr(at));
    return result;
}

std::string_view TrimSpaces(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace qfpy::chat
