// Every typed view's every field on any 272 bytes: reads stay inside the packet, counts are
// clamped. Links qfpy::wire.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "wire/views.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qfpy::wire;
    // Shorter inputs are skipped. Only the first kPacketSize bytes are used, and any bytes after
    // them are ignored.
    if (size < kPacketSize)
        return 0;
    const Packet p = Packet::FromBytes(std::span<const std::uint8_t>(data, kPacketSize));
    // Every field read adds to this sum, and the return value depends on it, so no read's result
    // goes unused.
    std::size_t sink = 0;
    sink += DealView(p).Cards().count + PlayView(p).Cards().count + SettlementView(p).Cards().count;
    sink += PlayOrPassView(p).CardIds().size();
    // Counts must stay clamped: more cards than kMaxCards, or more ids than the field's width,
    // abort the run.
    if (PlayView(p).Cards().count > kMaxCards || PlayOrPassView(p).CardIds().size() > field::kPlayCardIdsWidth)
        std::abort();
    sink += ChatView(p).Text().size() + LoginView(p).AccountName().size() + LoginView(p).LoginKey().size();
    sink += LoginAnswerView(p).PageAddress().size() + PlayersGoneView(p).Text().size()
        + TableNoticeView(p).Text().size();
    sink += PlayerLeftView(p).Account().size() + ReadyView(p).Account().size();
    const SeatAndProfileView profile(p);
    sink += profile.Nickname().size() + profile.Avatar().size() + profile.Location().size() + profile.Level().size()
        + profile.Account().size() + profile.Title().size() + profile.VoiceSet().size() + profile.Voice().size();
    sink += static_cast<std::size_t>(profile.Coins() > 0) + static_cast<std::size_t>(SettlementView(p).RoomValue() & 1);
    // The two booleans add 0 or 1 each.
    sink += ShowChoiceView(p).IsWellFormed() + BiddingView(p).IsOver();
    // The comparison only ties the sum to the return value. In practice the run returns 0, the
    // value libFuzzer expects.
    return sink == static_cast<std::size_t>(-1) ? 1 : 0;
}
