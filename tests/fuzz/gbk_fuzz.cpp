// Any bytes as GBK and as UTF-8: decoding what was encoded gives the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "wire/gbk.h"
#include "wire/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text = qfpy::wire::GbkToUtf8(std::span<const std::uint8_t>(data, size));
    const auto again = qfpy::wire::Utf8ToGbk(text);
    if (qfpy::wire::GbkToUtf8(again) != text)
        std::abort();
    const std::string_view utf8(reinterpret_cast<const char*>(data), size);
    const auto encoded = qfpy::wire::Utf8ToGbk(utf8);
    const std::string decoded = qfpy::wire::GbkToUtf8(encoded);
    if (qfpy::wire::Utf8ToGbk(decoded) != encoded)
        std::abort();
    if (qfpy::wire::Utf8Prefix(utf8, 3).size() > size)
        std::abort();
    return 0;
}
