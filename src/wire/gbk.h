#pragma once

// Text on the wire and in files is GBK (code page 936); inside the program it is UTF-8.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qfpy::wire {

// Decodes GBK bytes. A byte with its high bit set starts a two-byte character and takes the next
// byte with it; a pair GBK does not define, or a lead byte with nothing after it, becomes "?".
std::string GbkToUtf8(std::span<const std::uint8_t> gbk);

// Encodes UTF-8 text. A character GBK cannot hold, and every byte of malformed UTF-8, becomes "?".
std::vector<std::uint8_t> Utf8ToGbk(std::string_view utf8);

// True when every character of the text is one byte in GBK (ASCII, as the login fields need).
bool IsSingleByteText(std::string_view utf8);

} // namespace qfpy::wire
