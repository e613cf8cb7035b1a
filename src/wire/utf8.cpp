/*
 * Finds character boundaries in UTF-8 text. Utf8SequenceAt checks the lead byte's range and then
 * each continuation byte. The length and prefix walks step by its result, and an invalid byte
 * counts as a one-byte character, so every walk advances.
 */
#include "wire/utf8.h"

namespace qfpy::wire {

namespace {

constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kContinuation = 0x80;

// Length of the sequence that `lead` starts, or 0 when it starts none (a continuation byte, an
// overlong two-byte lead, or a lead beyond U+10FFFF).
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

std::size_t Step(std::string_view text, std::size_t at)
{
    const std::size_t length = Utf8SequenceAt(text, at);
    return length == 0 ? 1 : length;
}

} // namespace

std::size_t Utf8SequenceAt(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return 0;
    const std::size_t length = SequenceLength(static_cast<unsigned char>(text[at]));
    // A sequence cut off by the end of the text, such as lead 0xE2 as the last byte, returns 0
    // instead of reading past the end.
    if (length == 0 || at + length > text.size())
        return 0;
    // Each following byte must match 10xxxxxx, or the whole sequence is rejected.
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & kContinuationMask) != kContinuation)
            return 0;
    return length;
}

std::size_t Utf8Length(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += Step(text, at))
        ++count;
    return count;
}

std::string_view Utf8Prefix(std::string_view text, std::size_t maxCharacters)
{
    std::size_t at = 0;
    // The count is of characters, not bytes: Utf8Prefix("héllo", 2) returns "hé", which is 3
    // bytes.
    for (std::size_t count = 0; at < text.size() && count < maxCharacters; ++count)
        at += Step(text, at);
    return text.substr(0, at);
}

} // namespace qfpy::wire
