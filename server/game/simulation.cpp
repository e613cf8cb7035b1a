/*
 * Plays hands of four computer players with no network, through the same Table as the server.
 * Simulate runs one table for many hands and copies its statistics. Duel plays each deal twice,
 * swapping two strategies between the even and odd seats, and estimates the first strategy's edge
 * with a 95 % interval. Both drive the table with the same loop: Step runs at most one due event,
 * and when none is due the clock jumps to NextEvent. A table with no next event before the wanted
 * hands are settled is counted as a violation.
 */
#include "game/simulation.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "game/table.h"

namespace qfpy::server {

namespace {

// Computer players need none of the packets, and nothing is stored.
class NullOutput final : public TableOutput {
public:
    // Every packet is dropped. CommitHand answers Stored at once, so a settlement never waits on a
    // later HandStored call.
    void Send(int, int, const wire::Packet&) override { }
    CommitResult CommitHand(const SettledHand&) override { return CommitResult::Stored; }
    void Log(int, int, std::string_view) override { }
    void SeatClosed(int, int) override { }
};

// Keeps the settled hand for the duel.
class DuelOutput final : public TableOutput {
public:
    void Send(int, int, const wire::Packet&) override { }
    CommitResult CommitHand(const SettledHand& hand) override
    {
        // Each Duel game builds a fresh DuelOutput, and PlayOneHand stops after the first settled
        // hand, so this holds that game's one hand.
        settled = hand;
        return CommitResult::Stored;
    }
    void Log(int, int, std::string_view) override { }
    void SeatClosed(int, int) override { }

    std::optional<SettledHand> settled;
};

TableConfig QuietConfig()
{
    TableConfig config;
    // Four computer seats that may play alone fill the table with no person. Zero delays and
    // limits put each next event at the clock's current time. botChat off means no phrases are
    // sent.
    config.bots = kSeatCount;
    config.botsPlayAlone = true;
    config.botChat = false;
    config.botDelayMs = 0;
    config.botThinkMs = 0;
    config.dealMs = 0;
    config.botReadyMs = 0;
    config.startLimitMs = 0;
    config.readyLimitMs = 0;
    return config;
}

// Runs the table's events until one hand is settled; false when it stalls.
bool PlayOneHand(Table& table)
{
    // The clock starts at 0 and only jumps forward to NextEvent. Step is retried at the same `now`
    // until nothing is due, so every event due at that time runs before time moves on.
    std::int64_t now = 0;
    table.SeatComputerPlayers(now);
    while (table.Stats().hands < 1) {
        if (table.Step(now))
            continue;
        const auto next = table.NextEvent();
        // No hand settled and nothing pending means the table can never go on; the caller counts
        // this as a violation.
        if (!next)
            return false;
        now = *next;
    }
    return true;
}

} // namespace

SimulationSummary Simulate(std::uint64_t hands, std::uint64_t seed, strategy::Kind kind)
{
    TableConfig config = QuietConfig();
    // Every seat plays the same strategy.
    config.botStrategy.fill(kind);
    NullOutput output;
    // The seed feeds the table's shuffler, so it fixes the deals.
    Table table(1, config, output, seed);

    const auto start = std::chrono::steady_clock::now();
    std::int64_t now = 0;
    table.SeatComputerPlayers(now);
    SimulationSummary summary;
    while (table.Stats().hands < hands) {
        if (table.Step(now))
            continue;
        const auto next = table.NextEvent();
        if (!next) {
            // A table that waits for nothing can never finish a hand.
            ++summary.violations;
            break;
        }
        now = *next;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const TableStats& stats = table.Stats();
    summary.hands = stats.hands;
    summary.landlordWins = stats.landlordWins;
    summary.bombs = stats.bombs;
    summary.redeals = stats.redeals;
    // Adds to the stall counted above instead of overwriting it.
    summary.violations += stats.violations;
    summary.seconds = elapsed.count();
    return summary;
}

DuelSummary Duel(std::uint64_t deals, std::uint64_t seed, strategy::Kind first, strategy::Kind second)
{
    // The two-sided 95 % quantile of the normal distribution.
    constexpr double kZ95 = 1.96;
    DuelSummary summary;
    const auto start = std::chrono::steady_clock::now();
    double sum = 0;
    double sumSquares = 0;
    double absolute = 0;
    for (std::uint64_t deal = 0; deal < deals; ++deal) {
        double dealDifference = 0;
        // With swap 0 the side is seat % 2: seats 0 and 2 play `first`, seats 1 and 3 play
        // `second`. With swap 1 the XOR flips this, so seat 0 plays `second`.
        for (int swap = 0; swap < 2; ++swap) {
            TableConfig config = QuietConfig();
            config.roomValue = 1;
            std::array<int, kSeatCount> side{};
            for (int seat = 0; seat < kSeatCount; ++seat) {
                side[static_cast<std::size_t>(seat)] = (seat % 2) ^ swap;
                config.botStrategy[static_cast<std::size_t>(seat)]
                    = side[static_cast<std::size_t>(seat)] == 0 ? first : second;
            }
            DuelOutput output;
            // The same seed deals the same cards in both games of a deal.
            Table table(1, config, output, seed + deal);
            // A stalled game, or one with no stored hand, counts as a violation and adds nothing
            // to the scores. Its deal still counts, with half of the other game's difference.
            if (!PlayOneHand(table) || !output.settled) {
                ++summary.violations;
                continue;
            }
            summary.violations += table.Stats().violations;
            summary.redeals += table.Stats().redeals;
            ++summary.hands;
            const SettledHand& hand = *output.settled;
            std::array<double, 2> handScore{};
            for (int seat = 0; seat < kSeatCount; ++seat) {
                const auto i = static_cast<std::size_t>(seat);
                DuelSide& d = summary.sides[static_cast<std::size_t>(side[i])];
                // The signed total before tax, at a room value of 1.
                const auto total = static_cast<double>(hand.results[i].total);
                d.scoreSum += total;
                ++d.seatHands;
                // Each side holds two seats, so this is its mean per seat. For example, totals 90,
                // -30, -30, -30 for seats 0 to 3 with swap 0 give side 0 (90 - 30) / 2 = 30 and
                // side 1 -30.
                handScore[static_cast<std::size_t>(side[i])] += total / 2;
                absolute += std::fabs(total);
                if (seat == hand.landlord) {
                    ++d.landlordHands;
                    d.landlordWins += hand.landlordWon ? 1 : 0;
                } else {
                    ++d.farmerHands;
                    d.farmerWins += hand.landlordWon ? 0 : 1;
                }
            }
            // Halving averages the deal's two games. In the example above this adds (30 - -30) / 2
            // = 30.
            dealDifference += (handScore[0] - handScore[1]) / 2;
        }
        ++summary.deals;
        sum += dealDifference;
        sumSquares += dealDifference * dealDifference;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    summary.seconds = elapsed.count();
    const auto n = static_cast<double>(summary.deals);
    // Sample variance from the sums, dividing by n - 1. With a single deal it is 0, so the half
    // width is 0. The max with 0 keeps rounding from giving sqrt a negative value.
    if (summary.deals > 0) {
        summary.difference = sum / n;
        const double variance
            = summary.deals > 1 ? (sumSquares - n * summary.difference * summary.difference) / (n - 1) : 0;
        summary.halfWidth = kZ95 * std::sqrt(std::max(variance, 0.0) / n);
    }
    if (summary.hands > 0)
        summary.meanAbsoluteScore = absolute / static_cast<double>(summary.hands * kSeatCount);
    return summary;
}

} // namespace qfpy::server
