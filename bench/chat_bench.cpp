// A relayed chat line from its dispatch to the ticker: what the pump tick that hands command 19
// to the chat spends on it (names and "你", the word filter, the history pieces, the ticker, the
// blink; a quick phrase also its bubble). Target: far under 1 ms of the 50 ms tick.
#include <benchmark/benchmark.h>

#include <string>

#include "client/client.h"
#include "support/virtual_platform.h"
#include "wire/views.h"

namespace {

using qfpy::wire::ChatBuilder;
using qfpy::wire::Packet;

constexpr std::uint8_t kLocalSeat = 2;
const char* const kNames[4] = {"甲", "乙", "丙", "丁"};

std::uint8_t SeatOf(int position)
{
    return static_cast<std::uint8_t>(1u << ((position + 1) % 4));
}

struct Table {
    Table()
    {
        auto& s = client.state;
        for (int p = 0; p < 4; ++p) {
            s.PlayerRecords[static_cast<std::size_t>(p)].seat = SeatOf(p);
            s.Profiles[static_cast<std::size_t>(p)].nickname = kNames[p];
        }
        client.main.form.Show();
    }
    void Deliver(const Packet& packet)
    {
        client.session.DispatchPacket(packet);
        // The history is emptied at a key once it holds 100 entries; here as often.
        if (client.talk.Text1.ListCount() > 100)
            client.talk.Text1.Clear();
    }
    qfpy::test::VirtualPlatform platform;
    qfpy::client::Client client{platform};
};

void Run(benchmark::State& run, const Packet& packet)
{
    Table table;
    for (auto _ : run)
        table.Deliver(packet);
    benchmark::DoNotOptimize(table.client.main.Sysmsg[1]->Items());
}

void BM_ChatLine_Public(benchmark::State& run)
{
    Run(run, ChatBuilder().Seat(SeatOf(1)).Text("乙说道： 快点出牌吧，别睡着了！").Build());
}
BENCHMARK(BM_ChatLine_Public)->Unit(benchmark::kMicrosecond);

void BM_ChatLine_LongestPrivate(benchmark::State& run)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "长";
    Run(run, ChatBuilder().Seat(SeatOf(3)).Addressee(kLocalSeat).Text(text).Build());
}
BENCHMARK(BM_ChatLine_LongestPrivate)->Unit(benchmark::kMicrosecond);

void BM_ChatLine_PhraseWithBubble(benchmark::State& run)
{
    Run(run, ChatBuilder().Seat(SeatOf(2)).Phrase(1, 1).Text("丙说道： 大家好").Build());
}
BENCHMARK(BM_ChatLine_PhraseWithBubble)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
