// The server's reading of "chat.ini" (GBK INI bytes) into the two phrase lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/bot_chat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const qfpy::server::PhraseLists lists = qfpy::server::ParsePhraseFile(std::span<const std::uint8_t>(data, size));
    for (const auto& list : lists)
        if (list.size() > static_cast<std::size_t>(qfpy::server::kMaxPhraseNumber))
            std::abort();
    for (auto occasion : {qfpy::server::BotChatOccasion::Greeting, qfpy::server::BotChatOccasion::LongWait})
        (void)qfpy::server::BotPhraseFor(lists, occasion, "x");
    return 0;
}
