#include "wire/gbk.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <optional>

namespace qfpy::wire {

namespace {

constexpr std::uint8_t kHighBit = 0x80;
constexpr char kReplacement = '?';

// One iconv conversion descriptor for the length of one call.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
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
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // fresh state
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

// Length of the UTF-8 sequence starting at `lead`, or 0 when `lead` cannot start one.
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

// Length of a well-formed UTF-8 sequence at `i`, or 0.
std::size_t WellFormedAt(std::string_view text, std::size_t i)
{
    const std::size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
    if (length == 0 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    return length;
}

}  // namespace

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
        if (i + 1 >= gbk.size()) {
            text.push_back(kReplacement);
            break;
        }
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(gbk[i + 1])};
        if (auto converted = converter.Convert(pair, 2))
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
        const std::size_t length = WellFormedAt(utf8, i);
        if (length == 0) {
            gbk.push_back(kReplacement);
            ++i;
            continue;
        }
        if (length == 1) {
            gbk.push_back(static_cast<std::uint8_t>(utf8[i]));
        } else if (auto converted = converter.Convert(utf8.data() + i, length); converted && converted->size() == 2) {
            // Only two-byte codes: the single high byte 0x80 that some tables map would be
            // read back as the lead byte of a pair.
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

std::size_t Utf8Length(std::string_view utf8)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++count) {
        const std::size_t length = WellFormedAt(utf8, i);
        i += length == 0 ? 1 : length;
    }
    return count;
}

}  // namespace qfpy::wire
