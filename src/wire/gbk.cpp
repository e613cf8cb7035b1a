#include "wire/gbk.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <optional>

#include "wire/utf8.h"

namespace qfpy::wire {

namespace {

constexpr std::uint8_t kHighBit = 0x80;
constexpr char kReplacement = '?';
// Code page 936 has two single high bytes: 0x80 is the euro sign, and 0xFF, which GBK leaves
// undefined, stands for U+F8F5 (a private-use character), so that no byte is lost.
constexpr std::uint8_t kEuroByte = 0x80;
constexpr std::string_view kEuroUtf8 = "\xE2\x82\xAC";
constexpr std::uint8_t kLastByte = 0xFF;
constexpr std::string_view kLastByteUtf8 = "\xEF\xA3\xB5";

bool IsLeadByte(std::uint8_t byte)
{
    return byte > kEuroByte && byte < kLastByte;
}

// Trail bytes of a two-byte character: 0x40-0x7E and 0x80-0xFE.
bool IsTrailByte(std::uint8_t byte)
{
    return byte >= 0x40 && byte != 0x7F && byte != kLastByte;
}

// One iconv conversion descriptor for the length of one call.
class Converter {
public:
    Converter(const char* to, const char* from)
        : m_cd(iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts one whole character; nothing when the character has no counterpart.
    std::optional<std::string> Convert(const char* in, std::size_t inLength)
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return std::nullopt;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // fresh state
        std::array<char, 16> out{};
        char* inPtr = const_cast<char*>(in);
        char* outPtr = out.data();
        std::size_t inLeft = inLength;
        std::size_t outLeft = out.size();
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
            return std::nullopt;
        return std::string(out.data(), out.size() - outLeft);
    }

private:
    iconv_t m_cd;
};

} // namespace

std::string GbkToUtf8(std::span<const std::uint8_t> gbk)
{
    std::string text;
    text.reserve(gbk.size());
    Converter converter("UTF-8", "CP936");
    for (std::size_t i = 0; i < gbk.size();) {
        const std::uint8_t lead = gbk[i];
        if (lead < kHighBit) {
            text.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        if (lead == kEuroByte) {
            text += kEuroUtf8;
            ++i;
            continue;
        }
        if (lead == kLastByte) {
            text += kLastByteUtf8;
            ++i;
            continue;
        }
        // A lead byte takes the next byte only when that one can be a trail byte; otherwise the
        // lead alone is unreadable and the next byte is read for itself (so an ASCII "=", "]" or
        // line end after a stray lead byte stays what it is).
        if (i + 1 >= gbk.size() || !IsTrailByte(gbk[i + 1])) {
            text.push_back(kReplacement);
            ++i;
            continue;
        }
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(gbk[i + 1])};
        if (auto converted = converter.Convert(pair, 2); converted && converted->size() > 1)
            text += *converted;
        else
            text.push_back(kReplacement);
        i += 2;
    }
    return text;
}

std::vector<std::uint8_t> Utf8ToGbk(std::string_view utf8)
{
    std::vector<std::uint8_t> gbk;
    gbk.reserve(utf8.size());
    Converter converter("CP936", "UTF-8");
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = Utf8SequenceAt(utf8, i);
        if (length == 0) {
            gbk.push_back(kReplacement);
            ++i;
            continue;
        }
        const std::string_view character = utf8.substr(i, length);
        if (length == 1) {
            gbk.push_back(static_cast<std::uint8_t>(utf8[i]));
        } else if (character == kEuroUtf8) {
            gbk.push_back(kEuroByte);
        } else if (character == kLastByteUtf8) {
            gbk.push_back(kLastByte);
        } else if (auto converted = converter.Convert(utf8.data() + i, length); converted && converted->size() == 2
                   && IsLeadByte(static_cast<std::uint8_t>((*converted)[0]))
                   && IsTrailByte(static_cast<std::uint8_t>((*converted)[1]))) {
            // Only pairs the decoder reads back as the same character.
            gbk.push_back(static_cast<std::uint8_t>((*converted)[0]));
            gbk.push_back(static_cast<std::uint8_t>((*converted)[1]));
        } else {
            gbk.push_back(kReplacement);
        }
        i += length;
    }
    return gbk;
}

bool IsSingleByteText(std::string_view utf8)
{
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= kHighBit)
            return false;
    return true;
}

} // namespace qfpy::wire
