#include "strategy/strategy.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "rules/compare.h"
#include "rules/hand.h"
#include "strategy/old_strategy.h"
#include "strategy/planner.h"

namespace qfpy::strategy {

namespace {

using rules::CardCode;
using rules::PlayType;

constexpr int kCardsPerRank = 8; // two decks
constexpr int kCardsPerJoker = 2;
constexpr int kTopBid = 30;
constexpr int kMaxCandidates = 256;
// Bids: the hand's estimated chance to win as the landlord. Winning scores the stake three
// times and losing costs as much, so the stake grows with the confidence: 10 from 0.6, 20 from
// 0.7, 30 from 0.8 (about a fifth of the hands). Hands below 0.6 leave the landlord to others.
constexpr std::array<double, 3> kBidChances{0.6, 0.7, 0.8};
constexpr int kBidStep = 10;
constexpr double kShowChance = 0.85;
// Cards left at which a player is "close": bombs come out, the lead avoids what it can follow.
constexpr int kCloseToOut = 6;
// Cards left (anyone) at which the hand may end soon: bombs that score are played while they
// still can be.
constexpr int kEndNear = 10;
// A play that does not beat the plan's cost by this much is not worth making on an opponent's
// play (in cost units; a clean play lowers the cost by about a play's cost, 10).
constexpr int kFollowSlack = 0;

std::size_t R(int rank)
{
    return static_cast<std::size_t>(rank);
}

int TotalOfRank(int rank)
{
    return rank > rules::kRankTwo ? kCardsPerJoker : kCardsPerRank;
}

// Cards the player has not seen: not in his hand, not played, not in a shown hand.
RankCounts Unseen(const Situation& s, const RankCounts& mine)
{
    RankCounts unseen{};
    const RankCounts shown = s.IsLandlord() ? RankCounts{} : CountRanks(s.shownHand);
    for (int r = rules::kLowestRank; r <= rules::kHighestRank; ++r) {
        const int n = TotalOfRank(r) - mine[R(r)] - s.played[R(r)] - shown[R(r)];
        unseen[R(r)] = static_cast<std::uint8_t>(std::max(n, 0));
    }
    return unseen;
}

// No unseen cards make a higher group of the same shape (bombs left aside).
bool NobodyCanFollow(const RankPlay& p, const RankCounts& unseen)
{
    int width = 0;
    switch (p.type) {
    case PlayType::Single:
        width = 1;
        break;
    case PlayType::Pair:
        width = 2;
        break;
    case PlayType::Triple:
    case PlayType::TripleWithPair:
        width = 3;
        break;
    default:
        return rules::IsBomb(p.type);
    }
    for (int r = p.key + 1; r <= rules::kHighestRank; ++r) {
        if (unseen[R(r)] >= width)
            return false;
    }
    return true;
}

bool IsScoringBomb(PlayType type)
{
    return rules::BombWeight(type) > 0;
}

RankCounts After(const RankCounts& counts, const RankPlay& p)
{
    RankCounts after = counts;
    for (int r = rules::kLowestRank; r <= rules::kHighestRank; ++r)
        after[R(r)] = static_cast<std::uint8_t>(after[R(r)] - p.take[R(r)]);
    return after;
}

// The cards of a rank play picked from the hand, classified and checked against the table.
bool ToDecision(const RankPlay& p, const Situation& s, bool jokerBombKept, Decision& out)
{
    Decision d;
    std::array<int, rules::kRankSlots> need{};
    for (int r = rules::kLowestRank; r <= rules::kHighestRank; ++r)
        need[R(r)] = p.take[R(r)];
    for (CardCode c : s.hand) {
        const int r = rules::Rank(c);
        if (r >= rules::kLowestRank && r <= rules::kHighestRank && need[R(r)] > 0 && d.count < d.cards.size()) {
            --need[R(r)];
            d.cards[d.count++] = c;
        }
    }
    if (d.count != p.cards)
        return false;
    return CompletePlay(d, s, jokerBombKept, out);
}

struct Candidate {
    const RankPlay* play = nullptr;
    int score = 0;
};

class Player {
public:
    explicit Player(const Situation& s)
        : m_s(s)
        , m_counts(CountRanks(s.hand))
        , m_unseen(Unseen(s, m_counts))
        , m_jokerBombKept(rules::HoldsJokerBomb(s.hand))
        , m_plan(PlanHand(m_counts))
    {
        m_n = EnumeratePlays(m_counts, m_jokerBombKept, m_plays);
        m_fewestOthers = rules::kMaxHandCards;
        for (int seat = 1; seat < kSeats; ++seat)
            m_fewestOthers = std::min(m_fewestOthers, s.cardsLeft[R(seat)]);
        m_opponentFewest = s.OpponentFewest();
        m_endNear = m_fewestOthers <= kEndNear || m_plan.plays <= m_plan.bombs + 2;
    }

    Decision Choose()
    {
        Decision out;
        if (m_s.hand.empty())
            return out;
        if (m_s.leading)
            Lead(out);
        else
            Follow(out);
        return out;
    }

private:
    std::span<const RankPlay> Plays() const { return std::span<const RankPlay>(m_plays).first(m_n); }

    bool Legal(const RankPlay& p) const
    {
        if (m_s.leading)
            return true;
        const int lastKey = m_s.lastCards.empty() ? 0 : rules::Rank(m_s.lastCards[0]);
        return Beats(p, m_s.lastType, lastKey, static_cast<int>(m_s.lastCards.size()));
    }

    bool GoesOut(const RankPlay& p) const { return p.cards == m_s.hand.size(); }

    // Tries candidates from the best score down until one turns into real cards.
    bool PickBest(std::span<Candidate> candidates, Decision& out) const
    {
        std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
        for (const Candidate& c : candidates) {
            if (ToDecision(*c.play, m_s, m_jokerBombKept, out))
                return true;
        }
        return false;
    }

    bool TryGoOut(Decision& out) const
    {
        for (const RankPlay& p : Plays()) {
            if (GoesOut(p) && Legal(p) && ToDecision(p, m_s, m_jokerBombKept, out))
                return true;
        }
        return false;
    }

    // An opponent who holds `width` cards or fewer could go out on a group of that width.
    bool OpponentWaitsFor(int cards) const
    {
        for (int seat = 1; seat < kSeats; ++seat) {
            if (m_s.IsOpponent(seat) && m_s.cardsLeft[R(seat)] > 0 && m_s.cardsLeft[R(seat)] <= cards)
                return true;
        }
        return false;
    }

    void Lead(Decision& out)
    {
        if (TryGoOut(out))
            return;
        std::array<Candidate, kMaxCandidates> list{};
        std::size_t n = 0;
        // Feed a partner who plays next and is about to go out: the lowest group he can beat.
        const int next = 1;
        if (m_s.IsPartner(next) && m_s.cardsLeft[R(next)] <= 2) {
            const PlayType want = m_s.cardsLeft[R(next)] == 1 ? PlayType::Single : PlayType::Pair;
            for (const RankPlay& p : Plays()) {
                if (p.type == want)
                    list[n++] = Candidate{&p, p.key};
            }
            if (n > 0 && PickBest(std::span<Candidate>(list).first(n), out))
                return;
            n = 0;
        }
        const bool onlyBombs = m_plan.plays == m_plan.bombs;
        for (const RankPlay& p : Plays()) {
            const bool bomb = rules::IsBomb(p.type);
            const Plan after = PlanHand(After(m_counts, p));
            int score = after.Cost() * 8 + p.key * 2 - p.cards;
            if (bomb) {
                // Bombs that score come out while they still can; others only at the end.
                if (IsScoringBomb(p.type) && m_endNear)
                    score -= 1000 + rules::BombWeight(p.type);
                else if (!onlyBombs)
                    continue;
            }
            // Whatever nobody can follow goes first when the rest is one play.
            if (after.plays <= 1 && NobodyCanFollow(p, m_unseen))
                score -= 500;
            // An opponent about to go out: not the shape he waits for, unless nobody can follow.
            if (!NobodyCanFollow(p, m_unseen)) {
                if ((p.type == PlayType::Single && OpponentWaitsFor(1))
                    || (p.type == PlayType::Pair && OpponentWaitsFor(2))) {
                    score += 400 - p.key * 20;
                }
            }
            list[n++] = Candidate{&p, score};
            if (n == list.size())
                break;
        }
        if (PickBest(std::span<Candidate>(list).first(n), out))
            return;
        // Nothing planned turned into a legal play: any single the rules accept.
        for (const RankPlay& p : Plays()) {
            if (ToDecision(p, m_s, m_jokerBombKept, out))
                return;
        }
    }

    void Follow(Decision& out)
    {
        if (TryGoOut(out))
            return;
        // A partner's play stands.
        if (m_s.PartnerLeads())
            return;
        const int lastPlayerCards = m_s.lastPlayer > 0 ? m_s.cardsLeft[R(m_s.lastPlayer)] : rules::kMaxHandCards;
        const bool urgent = lastPlayerCards <= kCloseToOut || m_opponentFewest <= 2;
        const int costNow = m_plan.Cost();
        std::array<Candidate, kMaxCandidates> list{};
        std::size_t n = 0;
        std::array<Candidate, kMaxCandidates> bombs{};
        std::size_t b = 0;
        for (const RankPlay& p : Plays()) {
            if (!Legal(p))
                continue;
            const Plan after = PlanHand(After(m_counts, p));
            if (rules::IsBomb(p.type)) {
                // Smaller bombs first; among bombs that score, the heavier.
                bombs[b++] = Candidate{&p, static_cast<int>(p.type) * 32 + p.key - rules::BombWeight(p.type) * 64};
                continue;
            }
            const int delta = after.Cost() - costNow;
            // A finish in sight: this play and the rest with nothing anyone can follow.
            const bool allowed = urgent || delta <= kFollowSlack || after.plays <= 1;
            if (!allowed)
                continue;
            list[n++] = Candidate{&p, delta * 4 + p.key};
        }
        // A trick the partner who plays next can take is left to him when the play is low.
        if (n > 0 && PickBest(std::span<Candidate>(list).first(n), out))
            return;
        if (b == 0)
            return;
        const auto bombList = std::span<Candidate>(bombs).first(b);
        bool worth = urgent || m_plan.plays <= m_plan.bombs + 2;
        if (!worth && m_endNear) {
            // A bomb that scores is played before the hand ends without it.
            worth = std::any_of(
                bombList.begin(), bombList.end(), [](const Candidate& c) { return IsScoringBomb(c.play->type); });
        }
        if (worth)
            PickBest(bombList, out);
    }

    const Situation& m_s;
    RankCounts m_counts;
    RankCounts m_unseen;
    bool m_jokerBombKept;
    Plan m_plan;
    std::array<RankPlay, kMaxCandidates> m_plays{};
    std::size_t m_n = 0;
    int m_fewestOthers = 0;
    int m_opponentFewest = 0;
    bool m_endNear = false;
};

} // namespace

bool CompletePlay(Decision d, const Situation& s, bool jokerBomb, Decision& out)
{
    const auto selection = std::span<CardCode>(d.cards).first(d.count);
    rules::SortHand(selection);
    d.type = rules::ClassifyPlay(selection, jokerBomb);
    if (d.type == PlayType::Invalid)
        return false;
    if (!s.leading && !rules::BeatsLastPlay(selection, d.type, s.lastCards, s.lastType))
        return false;
    d.pass = false;
    out = d;
    return true;
}

int Situation::OpponentFewest() const
{
    int fewest = rules::kMaxHandCards;
    for (int seat = 1; seat < kSeats; ++seat) {
        if (IsOpponent(seat))
            fewest = std::min(fewest, cardsLeft[static_cast<std::size_t>(seat)]);
    }
    return fewest;
}

std::optional<Kind> KindFromName(std::string_view name)
{
    if (name == "new")
        return Kind::New;
    if (name == "old")
        return Kind::Old;
    return std::nullopt;
}

std::string_view KindName(Kind kind)
{
    return kind == Kind::Old ? "old" : "new";
}

double LandlordWinChance(std::span<const CardCode> hand)
{
    const RankCounts counts = CountRanks(hand);
    const Plan plan = PlanHand(counts);
    // Fitted by hand against simulated deals: fewer plays and more tricks won back raise the
    // chance. The landlord adds eight cards, which usually join the plan without a new play.
    const double x = 0.9 * plan.bombs + 0.55 * plan.controls - 0.28 * (plan.plays - plan.bombs - plan.controls)
        - 0.05 * plan.lowGroups + 0.3 * counts[R(rules::kRankBigJoker)] + 0.15 * counts[R(rules::kRankTwo)]
        + 0.05 * counts[R(rules::kRankAce)] + 0.5;
    return 1.0 / (1.0 + std::exp(-x));
}

int ChooseBid(Kind kind, std::span<const CardCode> hand, int standingBid)
{
    if (kind == Kind::Old)
        return old::ChooseBid(hand, standingBid);
    const double chance = LandlordWinChance(hand);
    int bid = 0;
    for (std::size_t i = 0; i < kBidChances.size(); ++i) {
        if (chance >= kBidChances[i])
            bid = kBidStep * static_cast<int>(i + 1);
    }
    return bid > standingBid && bid <= kTopBid ? bid : 0;
}

bool ChooseShow(Kind kind, std::span<const CardCode> hand)
{
    if (kind == Kind::Old)
        return old::ChooseShow(hand);
    // The chance is judged on 33 cards here, with the bottom in the plan.
    return LandlordWinChance(hand) >= kShowChance;
}

Decision ChoosePlay(Kind kind, const Situation& situation)
{
    if (kind == Kind::Old)
        return old::ChoosePlay(situation);
    return Player(situation).Choose();
}

} // namespace qfpy::strategy
