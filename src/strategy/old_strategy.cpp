#include "strategy/old_strategy.h"

#include <algorithm>
#include <bit>

#include "rules/compare.h"
#include "rules/hand.h"
#include "rules/hint.h"

namespace qfpy::strategy::old {

namespace {

constexpr int kBigJokerPoints = 4;
constexpr int kSmallJokerPoints = 3;
constexpr int kTwoPoints = 2;
constexpr int kAcePoints = 1;
constexpr int kBombSize = 4;
constexpr int kJokerBombBonus = 6;
constexpr int kJokerBombCards = 4;
// Bids by strength: at least 14 for 10 points, 20 for 20, 26 for 30.
constexpr int kBidSteps[] = {10, 20, 30};
constexpr int kBidStrength[] = {14, 20, 26};
constexpr int kShowStrength = 40;
// A bomb "matters" when someone is close to going out.
constexpr int kBombUrgency = 6;

using rules::CardCode;
using rules::PlayType;

std::array<int, rules::kRankSlots> RankCounts(std::span<const CardCode> hand)
{
    std::array<int, rules::kRankSlots> counts{};
    for (CardCode c : hand) {
        const int rank = rules::Rank(c);
        if (rank >= rules::kLowestRank && rank <= rules::kHighestRank)
            ++counts[static_cast<std::size_t>(rank)];
    }
    return counts;
}

// Copies `cards` (hand order) into a decision if they classify and may be played.
bool TryPlay(std::span<const CardCode> cards, const Situation& s, bool jokerBomb, Decision& out)
{
    if (cards.empty() || cards.size() > rules::kMaxPlayCards)
        return false;
    Decision d;
    d.count = static_cast<std::uint8_t>(cards.size());
    std::copy(cards.begin(), cards.end(), d.cards.begin());
    return CompletePlay(d, s, jokerBomb, out);
}

bool Lead(const Situation& s, bool jokerBomb, Decision& out)
{
    const auto counts = RankCounts(s.hand);
    // From the lowest rank up: all of that rank when it is no bomb.
    for (int rank = rules::kLowestRank; rank <= rules::kHighestRank; ++rank) {
        const int n = counts[static_cast<std::size_t>(rank)];
        if (n == 0 || n >= kBombSize)
            continue;
        // Hand order runs from high to low, so the rank's cards are contiguous.
        const auto first
            = std::find_if(s.hand.begin(), s.hand.end(), [&](CardCode c) { return rules::Rank(c) == rank; });
        if (TryPlay(std::span<const CardCode>(first, static_cast<std::size_t>(n)), s, jokerBomb, out))
            return true;
    }
    rules::HintList hints;
    rules::ComputeLeadHints(s.hand, hints);
    for (const auto& option : hints.Options()) {
        if (TryPlay(option.Cards(), s, jokerBomb, out))
            return true;
    }
    return false;
}

// Whether the whole hand could be one play, judged by its size and number of ranks: one rank
// (up to the eight of a bomb, or the four jokers), runs of pairs or triples, a triple with a
// pair, airplanes. Saves classifying a 25-card hand on every turn.
bool MightBeOnePlay(std::span<const CardCode> hand)
{
    constexpr std::size_t kLargestSet = 8;
    constexpr std::size_t kPairs = 2;
    constexpr std::size_t kTriples = 3;
    constexpr std::size_t kAirplaneUnit = 5;
    constexpr std::size_t kAirplaneRanks = 2;
    std::uint32_t ranks = 0;
    for (CardCode c : hand)
        ranks |= 1u << (rules::Rank(c) & 31);
    const auto n = hand.size();
    const auto r = static_cast<std::size_t>(std::popcount(ranks));
    const bool jokers = (ranks & ~((1u << rules::kRankSmallJoker) | (1u << rules::kRankBigJoker))) == 0;
    return (r == 1 && n <= kLargestSet) || (jokers && n == kJokerBombCards) || n == kPairs * r || n == kTriples * r
        || (n % kAirplaneUnit == 0 && (r == kAirplaneRanks * n / kAirplaneUnit || r == kAirplaneRanks));
}

} // namespace

int HandStrength(std::span<const CardCode> hand)
{
    const auto counts = RankCounts(hand);
    int points = counts[rules::kRankBigJoker] * kBigJokerPoints + counts[rules::kRankSmallJoker] * kSmallJokerPoints
        + counts[rules::kRankTwo] * kTwoPoints + counts[rules::kRankAce] * kAcePoints;
    for (int rank = rules::kLowestRank; rank <= rules::kRankTwo; ++rank) {
        const int n = counts[static_cast<std::size_t>(rank)];
        if (n >= kBombSize)
            points += 2 * n - kBombSize;
    }
    if (counts[rules::kRankBigJoker] + counts[rules::kRankSmallJoker] == kJokerBombCards)
        points += kJokerBombBonus;
    return points;
}

int ChooseBid(std::span<const CardCode> hand, int standingBid)
{
    const int strength = HandStrength(hand);
    int bid = 0;
    for (std::size_t i = 0; i < std::size(kBidSteps); ++i) {
        if (strength >= kBidStrength[i])
            bid = kBidSteps[i];
    }
    return bid > standingBid ? bid : 0;
}

bool ChooseShow(std::span<const CardCode> hand)
{
    return HandStrength(hand) >= kShowStrength;
}

Decision ChoosePlay(const Situation& s)
{
    Decision out;
    const bool jokerBomb = rules::HoldsJokerBomb(s.hand);
    // Going out with one play always comes first.
    if (MightBeOnePlay(s.hand) && TryPlay(s.hand, s, jokerBomb, out))
        return out;
    if (s.leading) {
        Lead(s, jokerBomb, out);
        return out;
    }
    if (s.PartnerLeads())
        return out;
    rules::HintList hints;
    rules::ComputeFollowHints(s.hand, s.lastType, s.lastCards, hints);
    const Decision* bomb = nullptr;
    Decision bombChoice;
    for (const auto& option : hints.Options()) {
        Decision candidate;
        if (!TryPlay(option.Cards(), s, jokerBomb, candidate))
            continue;
        if (!rules::IsBomb(candidate.type))
            return candidate;
        if (!bomb) {
            bombChoice = candidate;
            bomb = &bombChoice;
        }
    }
    const bool urgent
        = s.OpponentFewest() <= kBombUrgency || (bomb && static_cast<int>(s.hand.size()) - bomb->count <= kBombUrgency);
    if (bomb && urgent)
        return *bomb;
    return out;
}

} // namespace qfpy::strategy::old
