#pragma once

// The computer players' decisions: plain functions of what a player at the table knows. The
// table paces them and sends their answers through the same checks as a person's packets.

#include <array>
#include <cstdint>
#include <span>

#include "rules/card.h"
#include "rules/classify.h"

namespace qfpy::server {

// Points for high cards and bombs: big joker 4, small joker 3, a 2 counts 2, an ace 1, a bomb
// of n cards 2n - 4 more than its cards, the four jokers together 6 more.
int HandStrength(std::span<const rules::CardCode> hand);

// A bid that raises `standingBid` (10, 20 or 30) when the hand is strong enough, else 0.
int BotBid(std::span<const rules::CardCode> hand, int standingBid);

// The landlord shows his 33 cards only with a very strong hand (the stake doubles).
bool BotShowsHand(std::span<const rules::CardCode> hand);

struct BotSituation {
    std::span<const rules::CardCode> hand; // hand order
    // Nothing to beat: the bot leads a new trick.
    bool leading = true;
    rules::PlayType lastType = rules::PlayType::Invalid;
    std::span<const rules::CardCode> lastCards; // key order
    // The last play is a fellow farmer's.
    bool partnerLeads = false;
    // Fewest cards any opponent still holds.
    int opponentFewest = rules::kMaxHandCards;
};

struct BotDecision {
    bool pass = true;
    rules::PlayType type = rules::PlayType::Invalid;
    std::array<rules::CardCode, rules::kMaxPlayCards> cards{};
    std::uint8_t count = 0;

    std::span<const rules::CardCode> Cards() const& { return std::span<const rules::CardCode>(cards).first(count); }
};

// Leading: the whole hand when it is one play; otherwise every card of the lowest rank that is
// not a bomb (single, pair or triple), bombs only when nothing else is left. Following: the
// cheapest proposal of the hint that is no bomb; a bomb only when it matters (an opponent
// holds six cards or fewer, or the bomb leaves the bot six or fewer); a partner's play is
// left standing unless the bot can go out with one play.
BotDecision BotChoosePlay(const BotSituation& situation);

} // namespace qfpy::server
