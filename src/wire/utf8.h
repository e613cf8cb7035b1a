#pragma once

// Walking UTF-8 text character by character. A byte that does not start a well-formed sequence
// counts as one character of its own, so every walk moves forward and ends.

#include <cstddef>
#include <string_view>

namespace qfpy::wire {

// Bytes of the well-formed character starting at `at`, or 0 when none starts there.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at);

// Number of characters.
std::size_t Utf8Length(std::string_view text);

// The first `maxCharacters` characters (whole sequences only).
std::string_view Utf8Prefix(std::string_view text, std::size_t maxCharacters);

} // namespace qfpy::wire
