#pragma once

// A table on a virtual clock with an output that records everything it is told.

#include <string>
#include <vector>

#include "strategy/old_strategy.h"
#include "game/table.h"
#include "wire/views.h"

namespace qfpy::server::testing {

struct Sent {
    int seat;
    wire::Packet packet;
};

class RecordingOutput final : public TableOutput {
public:
    void Send(int, int seat, const wire::Packet& packet) override
    {
        sent.push_back({seat, packet});
        events.push_back("send " + std::to_string(packet.CommandByte()));
    }
    CommitResult CommitHand(const SettledHand& hand) override
    {
        if (answerLater) {
            asked.push_back(hand);
            events.push_back("commit asked");
            return CommitResult::Pending;
        }
        if (failingCommits > 0) {
            --failingCommits;
            ++failedCommits;
            events.push_back("commit failed");
            return CommitResult::Failed;
        }
        commits.push_back(hand);
        events.push_back("commit");
        return CommitResult::Stored;
    }
    void Log(int, int, std::string_view what) override { logs.emplace_back(what); }
    void SeatClosed(int, int seat) override { closed.push_back(seat); }

    // Packets of one command that went to `seat`.
    std::vector<wire::Packet> To(int seat, wire::Command command) const
    {
        std::vector<wire::Packet> out;
        for (const auto& s : sent) {
            if (s.seat == seat && s.packet.CommandByte() == static_cast<std::uint8_t>(command))
                out.push_back(s.packet);
        }
        return out;
    }
    void Clear()
    {
        sent.clear();
        events.clear();
        logs.clear();
        closed.clear();
    }

    std::vector<Sent> sent;
    std::vector<std::string> events;
    std::vector<SettledHand> commits;
    // The next this many commits fail, as a store that cannot write.
    int failingCommits = 0;
    // Commits are answered later (the test calls Table::HandStored), as a store on its own
    // thread; `asked` holds the hands asked for.
    bool answerLater = false;
    std::vector<SettledHand> asked;
    int failedCommits = 0;
    std::vector<std::string> logs;
    std::vector<int> closed;
};

inline PlayerInfo Person(int seat, std::int64_t coins = 20000)
{
    PlayerInfo p;
    p.account = 'p' + std::to_string(seat);
    p.nickname = "玩家" + std::to_string(seat);
    p.coins = coins;
    return p;
}

// Four people seated, no computer players, short limits.
struct TableFixture {
    explicit TableFixture(std::uint64_t seed = 7, TableConfig config = Config())
        : table(1, config, output, seed)
    {
    }

    static TableConfig Config()
    {
        TableConfig c;
        c.bots = 0;
        c.botReadyMs = 0;
        return c;
    }

    void SeatEveryone(std::int64_t coins = 20000)
    {
        for (int seat = 0; seat < kSeatCount; ++seat)
            table.Sit(seat, Person(seat, coins), false, now);
    }

    void Send(int seat, const wire::Packet& packet)
    {
        table.OnPacket(seat, packet, now);
        table.Advance(now);
    }

    // Everyone continues: the hand starts at once.
    void StartHand()
    {
        for (int seat = 0; seat < kSeatCount; ++seat)
            Send(seat,
                wire::ContinueOrLeaveBuilder().Seat(SeatBitOf(seat)).Choice(wire::ContinueChoice::Continue).Build());
    }

    // The current bidder bids 30: he is the landlord. Then he does (not) show his hand.
    int BidToLandlord(bool show = false)
    {
        const int landlord = table.CurrentSeat();
        Send(landlord, wire::BidBuilder().Seat(SeatBitOf(landlord)).Bid(30).Build());
        Send(landlord,
            wire::ShowChoiceBuilder()
                .Seat(SeatBitOf(landlord))
                .Choice(show ? wire::ShowChoice::Show : wire::ShowChoice::DoNotShow)
                .Build());
        return landlord;
    }

    // The legal answer of a computer player for the current seat, as a packet.
    wire::Packet BotAnswer(bool leading, rules::PlayType lastType, std::span<const rules::CardCode> last) const
    {
        const int seat = table.CurrentSeat();
        strategy::Situation s;
        s.hand = table.Hand(seat);
        s.leading = leading;
        s.lastType = lastType;
        s.lastCards = last;
        const strategy::Decision d = strategy::old::ChoosePlay(s);
        wire::PlayOrPassBuilder b;
        b.Seat(SeatBitOf(seat));
        if (d.pass)
            return b.Pass().Build();
        std::vector<std::uint8_t> ids;
        for (auto c : d.Cards())
            ids.push_back(static_cast<std::uint8_t>(rules::CardId(c)));
        return b.Play(static_cast<std::uint8_t>(d.type), ids).Build();
    }

    // Plays legal answers until the hand is settled; returns the number of plays.
    int PlayOut()
    {
        int turns = 0;
        while (table.CurrentPhase() == Phase::Playing && turns < 1000) {
            const auto plays = output.To(table.CurrentSeat(), wire::Command::Play);
            const wire::PlayView last(plays.back()); // `plays` outlives the view
            const bool leading = last.TurnKind() == static_cast<std::uint8_t>(wire::TurnKind::Lead);
            Send(table.CurrentSeat(),
                BotAnswer(leading, lastType, std::span<const rules::CardCode>(lastCards).first(lastCount)));
            const wire::Packet nowPacket = output.To(0, wire::Command::Play).back();
            const wire::PlayView now(nowPacket);
            if (!now.IsPass()) {
                lastType = static_cast<rules::PlayType>(now.PlayTypeCode());
                const auto cards = now.Cards();
                lastCount = cards.count;
                std::copy(cards.Cards().begin(), cards.Cards().end(), lastCards.begin());
            }
            ++turns;
        }
        return turns;
    }

    RecordingOutput output;
    Table table;
    std::int64_t now = 0;
    rules::PlayType lastType = rules::PlayType::Invalid;
    std::array<rules::CardCode, rules::kMaxPlayCards> lastCards{};
    std::size_t lastCount = 0;
};

} // namespace qfpy::server::testing
