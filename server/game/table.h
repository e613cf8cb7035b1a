#pragma once

// One table of four seats: seating, readiness, the hand from deal to settlement, chat, and the
// computer players, each part in its own table_*.cpp. Plain C++ on an injected millisecond
// clock: the network layer (or the simulation) passes `now` in, calls Advance when NextEvent()
// is due, and routes what the table sends through TableOutput. Nothing a client sends is trusted: every packet is
// checked against the seat it came from, the phase, whose turn it is and the shared card rules.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/bot_chat.h"
#include "game/deck.h"
#include "game/player.h"
#include "game/scoring.h"
#include "rules/card.h"
#include "rules/classify.h"
#include "strategy/strategy.h"
#include "wire/packet.h"

namespace qfpy::server {

// All durations in milliseconds.
struct TableConfig {
    // The first hand starts this long after the table filled if not everyone is ready.
    std::int64_t startLimitMs = 15000;
    // Server turn limits: each runs 2 s past the client's own time-out answer, which comes one
    // second after its countdown shows 0 (bid 15 s, show 10 s, ready 15 s, play 20 s).
    std::int64_t bidLimitMs = 18000;
    // A client can bid only after its deal animation, during which it reads no packet: four
    // stacks of 22 pictures, 15 ms each at full scale (1.32 s), and the drawing between them
    // (measured 1.7 s on a slow build). The first bid of every deal gets this much longer, so
    // that every turn limit counts from the moment the client can act; a computer player's first
    // bid waits for it as well.
    std::int64_t dealMs = 2000;
    std::int64_t showLimitMs = 13000;
    std::int64_t readyLimitMs = 18000;
    std::int64_t playLimitMs = 23000;
    // A seat whose connection dropped during a hand is kept this long for a reconnect.
    std::int64_t reconnectGraceMs = 70000;
    // Computer players: how many may sit at a table with a person, after how long, and how long
    // each takes for a decision.
    int bots = 0;
    std::int64_t botDelayMs = 1000;
    // A pace a person can follow: each bid and play stays in view for about a second.
    std::int64_t botThinkMs = 1000;
    // After a settlement the computer players get ready only this long after it: a client
    // clears its table (the result sheets with it) as soon as the three others are ready.
    std::int64_t botReadyMs = 3000;
    std::int64_t botStartingCoins = 100000;
    // Whose decisions each seat's computer player makes (the duel gives seats different ones).
    std::array<strategy::Kind, kSeatCount> botStrategy{
        strategy::Kind::New, strategy::Kind::New, strategy::Kind::New, strategy::Kind::New};
    // Only the simulation lets computer players play with no person at the table.
    bool botsPlayAlone = false;
    // Chat: at most chatBurst lines per chatWindowMs and seat; lines cut to chatMaxCharacters.
    int chatBurst = 5;
    std::int64_t chatWindowMs = 10000;
    std::size_t chatMaxCharacters = 100;
    // Computer players say a quick phrase now and then (see BotChatOccasion), by list and number
    // from these phrases, each at most once per botChatGapMs. No phrases: they stay silent.
    bool botChat = true;
    std::int64_t botChatGapMs = 30000;
    std::shared_ptr<const PhraseLists> botPhrases;
    // Stake and what the login answer tells the clients.
    std::uint32_t roomValue = 10;
    std::uint8_t turnSeconds = 20;
};

// A settled hand as the store keeps it.
struct SettledHand {
    int table = 0;
    std::uint64_t handNumber = 0; // per table, from 1, going on across restarts
    int landlord = 0;
    int bid = 0;
    bool shown = false;
    bool landlordWon = false;
    std::array<bool, kSeatCount> bot{};
    std::array<PlayerInfo, kSeatCount> players{}; // after the hand
    std::array<SeatSettlement, kSeatCount> results{};
};

enum class CommitResult : std::uint8_t { Stored, Failed, Pending };

class TableOutput {
public:
    virtual ~TableOutput() = default;
    // A packet for one seat (person or computer player; the output drops the latter's).
    virtual void Send(int table, int seat, const wire::Packet& packet) = 0;
    // Called before any settlement packet goes out. Stored or Failed at once; Pending when the
    // answer comes later through Table::HandStored (never from inside this call). The table
    // asks twice; a hand that is not stored is not settled.
    virtual CommitResult CommitHand(const SettledHand& hand) = 0;
    // A packet refused, or an action the table took for a player; for the log.
    virtual void Log(int table, int seat, std::string_view what) = 0;
    // The table sent this person's seat its last packet: close the connection.
    virtual void SeatClosed(int table, int seat) = 0;
};

// Storing: the hand is over and its result is with the store; the settlement waits for it.
enum class Phase : std::uint8_t { Waiting, Bidding, ShowChoice, Playing, Storing };

struct TableStats {
    std::uint64_t hands = 0; // settled
    std::uint64_t landlordWins = 0;
    std::uint64_t bombs = 0; // plays of a bomb type, four-card bombs included
    std::uint64_t redeals = 0;
    std::uint64_t refused = 0; // packets refused
    std::uint64_t violations = 0; // failed self-checks (card conservation, zero-sum settlement)
    std::uint64_t timeOuts = 0; // turns the table answered for a player
};

inline constexpr std::uint8_t SeatBitOf(int seat)
{
    return static_cast<std::uint8_t>(1u << seat);
}

// The seat after `seat` in turn order: seat indexes count down (3, 2, 1, 0, 3, ...), so on
// every table the next player is the one at the right.
inline constexpr int NextSeat(int seat)
{
    return (seat + kSeatCount - 1) % kSeatCount;
}

class Table {
public:
    Table(int id, const TableConfig& config, TableOutput& output, std::uint64_t seed);

    int Id() const { return m_id; }
    Phase CurrentPhase() const { return m_phase; }
    bool HandInProgress() const { return m_phase != Phase::Waiting; }
    // Between a settlement and the next hand.
    bool JustSettled() const { return m_phase == Phase::Waiting && m_settled; }
    bool IsOccupied(int seat) const { return m_seats[Index(seat)].occupied; }
    bool IsBot(int seat) const { return m_seats[Index(seat)].bot; }
    bool IsConnected(int seat) const { return m_seats[Index(seat)].connected; }
    bool IsReady(int seat) const { return m_seats[Index(seat)].ready; }
    const PlayerInfo& Player(int seat) const { return m_seats[Index(seat)].info; }
    int SeatedCount() const;
    int PeopleCount() const;
    const TableStats& Stats() const { return m_stats; }
    // The seat whose action the table waits for, -1 between hands.
    int CurrentSeat() const { return m_phase == Phase::Waiting || m_phase == Phase::Storing ? -1 : m_current; }
    bool Storing() const { return m_phase == Phase::Storing; }
    std::span<const rules::CardCode> Hand(int seat) const;

    // A person (or a computer player) sits down: profiles go out, own first (command 20). The
    // title is the table's: "玩家" for a person, "电脑" for a computer player.
    void Sit(int seat, const PlayerInfo& info, bool bot, std::int64_t now);
    // Leaves for good: between hands the others get command 21; during a hand command 16 (byte
    // 15 = 1), the hand is abandoned and the table closes for everyone.
    void Leave(int seat, std::int64_t now);
    // A person's connection dropped: between hands that is leaving; during a hand, and between
    // a settlement and the next hand (the result may not have reached him), the seat is kept
    // for the reconnect grace and its turns run out on the table's limits. A seat still
    // waiting when the next hand would start leaves first.
    void Disconnected(int seat, std::int64_t now);
    void Reconnected(int seat);
    // Every packet of a seated person.
    void OnPacket(int seat, const wire::Packet& packet, std::int64_t now);
    // A system line (command 19, sender seat 0) to everyone at the table.
    void Notice(std::string_view text);
    // Command 22 to everyone, then the table empties.
    void End(std::string_view text);

    // The store's answer to a CommitHand that was Pending, for hand `handNumber`; an answer for
    // a hand the table no longer waits on (it was ended meanwhile) is ignored.
    void HandStored(std::uint64_t handNumber, bool stored, std::int64_t now);

    // Hand numbers go on from `last` (the highest one stored for this table).
    void ContinueHandNumbers(std::uint64_t last) { m_handNumber = last; }

    // Fills every empty seat with a computer player at once.
    void SeatComputerPlayers(std::int64_t now);

    // Runs every event due at `now` (limits, computer players, hand start, grace ends).
    void Advance(std::int64_t now);
    // Runs at most one due event; false when nothing was due.
    bool Step(std::int64_t now);
    // When the next event falls due, if any.
    std::optional<std::int64_t> NextEvent() const;

private:
    struct Seat {
        bool occupied = false;
        bool bot = false;
        bool connected = false;
        bool ready = false;
        PlayerInfo info;
        std::int64_t graceUntil = -1;
        std::int64_t chatWindowStart = 0;
        int chatLines = 0;
        std::optional<std::int64_t> botChatAt; // a computer player's last phrase
        std::array<rules::CardCode, rules::kMaxHandCards> cards{};
        int count = 0;
    };

    // table.cpp: the seats and what the table sends.
    static std::size_t Index(int seat);
    std::span<const rules::CardCode> HandOf(const Seat& s) const;
    void SendTo(int seat, const wire::Packet& packet);
    void SendAll(const wire::Packet& packet);
    void SendAllBut(int seat, const wire::Packet& packet);
    void Refuse(int seat, std::string_view why);

    // table_seating.cpp: seating and readiness.
    wire::Packet ProfilePacket(int seat) const;
    void AfterSeatingChange(std::int64_t now);
    void Empty(int seat);
    void CloseTable();
    void HandleContinuePacket(int seat, const wire::Packet& packet, std::int64_t now);
    void SetReady(int seat, std::int64_t now);
    bool AllReady() const;

    // table_hand.cpp: the hand, each packet checked before it acts.
    void HandleBidPacket(int seat, const wire::Packet& packet, std::int64_t now);
    void HandleShowPacket(int seat, const wire::Packet& packet, std::int64_t now);
    void HandlePlayPacket(int seat, const wire::Packet& packet, std::int64_t now);
    void StartHand(std::int64_t now);
    void OnBid(int seat, int bid, std::int64_t now);
    void OnShowChoice(bool shown, std::int64_t now);
    void OnPass(int seat, std::int64_t now);
    // `cards` in hand order, checked; the play leaves the hand.
    void OnPlay(int seat, std::span<rules::CardCode> cards, rules::PlayType type, std::int64_t now);
    bool Audit() const;

    // table_turns.cpp: turn limits and computer players.
    // The current seat's turn, `limitMs` long, counted from when the clients can act: after
    // `shownAfterMs` (a deal still being shown). A computer player decides botThinkMs after that.
    void ArmTurn(std::int64_t limitMs, std::int64_t now, std::int64_t shownAfterMs = 0);
    void TimeOut(std::int64_t now);
    PlayerInfo BotInfo(int seat) const;
    void FillWithBot(std::int64_t now);
    void BotsReady(std::int64_t now);
    void BotAct(std::int64_t now);

    // table_settlement.cpp: Settle hands the result to the store; Commit asks it (again);
    // Finish sends the result, or ends the table when the store could not keep it.
    void Settle(std::int64_t now);
    void Commit(std::int64_t now);
    void FinishSettlement(bool stored, std::int64_t now);

    // table_chat.cpp.
    void HandleChat(int seat, const wire::Packet& packet, std::int64_t now);
    // A computer player's quick phrase for the occasion, if chat is on, the phrase exists and
    // it has not spoken within botChatGapMs. `seat` -1: the first computer player at the table.
    void BotSay(int seat, BotChatOccasion occasion, std::int64_t now);

    int m_id;
    TableConfig m_config;
    TableOutput& m_output;
    Shuffler m_random;
    std::array<Seat, kSeatCount> m_seats{};
    TableStats m_stats;

    Phase m_phase = Phase::Waiting;
    bool m_settled = false;
    std::uint64_t m_handNumber = 0;
    int m_firstBidder = kSeatCount - 1;
    int m_current = 0;
    std::int64_t m_turnDeadline = -1;
    std::int64_t m_botAt = -1;
    std::int64_t m_startAt = -1;
    std::int64_t m_botFillAt = -1;
    std::int64_t m_botReadyAt = -1;

    // The hand.
    std::array<rules::CardCode, rules::kBottomCards> m_bottom{};
    int m_standingBid = 0;
    int m_highestBidder = -1;
    int m_bidsTaken = 0;
    int m_landlord = -1;
    bool m_shown = false;
    int m_lastPlayer = -1; // -1: the current player leads
    rules::PlayType m_lastType = rules::PlayType::Invalid;
    std::array<rules::CardCode, rules::kMaxPlayCards> m_lastCards{};
    int m_lastCount = 0;
    int m_playedCards = 0;
    // Every card played this hand, by rank: what each player has seen go by.
    std::array<std::uint8_t, rules::kRankSlots> m_playedRanks{};
    BombLedger m_bombs;

    // The hand with the store, how often it was asked, and who left meanwhile (they leave
    // once the settlement is out).
    SettledHand m_storing;
    int m_commitTries = 0;
    std::uint8_t m_leaveAfterStoring = 0;
};

// The first `maxCharacters` characters of UTF-8 text (malformed bytes count one each).
std::string CutCharacters(std::string_view utf8, std::size_t maxCharacters);

} // namespace qfpy::server
