#include "rules/hint.h"

#include <algorithm>

#include "rules/hand.h"

namespace qfpy::rules {

namespace {

inline constexpr int kPairCards = 2;
inline constexpr int kTripleCards = 3;
inline constexpr int kAirplaneUnit = 5;
inline constexpr int kSmallestBomb = 4;
inline constexpr int kLargestBomb = 8; // two decks hold eight of a rank
inline constexpr int kBombTypeOffset = 5; // Bomb4 = 9 ... Bomb8 = 13
// Bombs are searched among ordinary ranks; the jokers only make the four-joker bomb.
inline constexpr int kHighestBombRank = kRankTwo;
// A triple with a pair takes its triple from 3..2 and its wing from any rank, jokers included.
inline constexpr int kHighestTripleWithPairRank = kRankTwo;

bool IsWingCount(int n)
{
    return n == kPairCards || n == kTripleCards;
}

enum class Wings { None, LowestRanks, LowestBlock };

// Builds proposals into a HintList from the rank table of one hand. Taking k cards of rank r
// always means the first k cards of that rank in hand order.
class Proposer {
public:
    Proposer(std::span<const CardCode> hand, HintList& hints, int limit)
        : m_hand(hand)
        , m_hints(hints)
        , m_limit(limit)
        , m_jokerBomb(HoldsJokerBomb(hand))
        , m_topRank(m_jokerBomb ? kRankTwo : kRankBigJoker)
    {
        for (std::size_t i = 0; i < hand.size(); ++i) {
            const int rank = Rank(hand[i]);
            if (rank < kLowestRank || rank > kHighestRank) {
                continue;
            }
            const auto r = static_cast<std::size_t>(rank);
            if (m_rankCount[r] == 0) {
                m_rankFirst[r] = static_cast<std::uint8_t>(i);
            }
            ++m_rankCount[r];
        }
    }

    int TopRank() const { return m_topRank; }

    int Count(int rank) const
    {
        return rank >= kLowestRank && rank <= kHighestRank ? m_rankCount[static_cast<std::size_t>(rank)] : 0;
    }

    // k cards of one rank as one proposal.
    void AddGroup(PlayType type, int rank, int k)
    {
        if (HintOption* option = Open(type)) {
            Take(*option, rank, k);
            Close();
        }
    }

    // The triple of `triple`, then the first two cards of `wing`.
    void AddTripleWithPair(int triple, int wing)
    {
        if (HintOption* option = Open(PlayType::TripleWithPair)) {
            Take(*option, triple, kTripleCards);
            Take(*option, wing, kPairCards);
            Close();
        }
    }

    // Ranks from..to (clamped to 3..17) ascending whose count is `count`, k cards each.
    void AddGroups(PlayType type, int from, int to, int count, int k)
    {
        for (int r = std::max(from, kLowestRank); r <= std::min(to, kHighestRank); ++r) {
            if (Count(r) == count) {
                AddGroup(type, r, k);
            }
        }
    }

    // Bombs of 3..2 ascending whose size passes `accept`, all cards of the rank.
    template <typename Accept> void AddBombs(int from, Accept accept)
    {
        for (int r = std::max(from, kLowestRank); r <= kHighestBombRank; ++r) {
            const int n = Count(r);
            if (n >= kSmallestBomb && n <= kLargestBomb && accept(n)) {
                AddGroup(static_cast<PlayType>(n + kBombTypeOffset), r, n);
            }
        }
    }

    void AddAllBombs()
    {
        AddBombs(kLowestRank, [](int) { return true; });
    }

    // The two small jokers, then the two big ones.
    void AddJokerBomb()
    {
        if (!m_jokerBomb || Count(kRankSmallJoker) < kPairCards || Count(kRankBigJoker) < kPairCards) {
            return;
        }
        if (HintOption* option = Open(PlayType::JokerBomb)) {
            Take(*option, kRankSmallJoker, kPairCards);
            Take(*option, kRankBigJoker, kPairCards);
            Close();
        }
    }

    // Walks ranks from `start` up to the ace counting consecutive qualifying ranks; each
    // maximal block of them yields its lowest run of `length` ranks, listed from the top rank
    // down with `perRank` cards each, followed by its wings when the type needs them.
    template <typename Qualifies>
    void RunSearch(PlayType type, int start, int length, int perRank, Qualifies qualifies, Wings wings)
    {
        if (length < 1) {
            return;
        }
        int c = 0;
        int r = start;
        while (r <= kHighestRunRank) {
            c = r >= kLowestRank && qualifies(Count(r)) ? c + 1 : 0;
            if (c == length) {
                const int lowest = r - length + 1;
                ProposeRun(type, r, lowest, perRank, wings);
                // Resume just above the run's lowest rank with c kept: the rest of this block
                // counts past `length` and yields nothing more.
                r = lowest + 1;
                continue;
            }
            ++r;
        }
    }

private:
    HintOption* Open(PlayType type)
    {
        if (m_hints.HintCount >= m_limit) {
            return nullptr;
        }
        HintOption& option = m_hints.HintOptions[static_cast<std::size_t>(m_hints.HintCount)];
        option.type = type;
        option.size = 0;
        return &option;
    }

    void Close() { ++m_hints.HintCount; }

    void Take(HintOption& option, int rank, int k)
    {
        const std::size_t first = m_rankFirst[static_cast<std::size_t>(rank)];
        for (std::size_t i = 0; i < static_cast<std::size_t>(k); ++i) {
            if (option.size >= option.cards.size() || first + i >= m_hand.size()) {
                return;
            }
            option.cards[option.size++] = m_hand[first + i];
        }
    }

    // Wing ranks for an airplane whose triples are lowest..top, ascending; empty when fewer
    // than `needed` exist.
    int FindWings(Wings wings, int lowest, int top, int needed, std::array<int, kRankSlots>& found) const
    {
        int n = 0;
        for (int w = kLowestRank; w <= m_topRank && n < needed; ++w) {
            const bool usable = IsWingCount(Count(w)) && (w < lowest || w > top);
            if (usable) {
                found[static_cast<std::size_t>(n++)] = w;
            } else if (wings == Wings::LowestBlock) {
                n = 0; // the pairs must be of consecutive ranks
            }
        }
        return n == needed ? n : 0;
    }

    void ProposeRun(PlayType type, int top, int lowest, int perRank, Wings wings)
    {
        const int length = top - lowest + 1;
        std::array<int, kRankSlots> wingRanks{};
        int wingCount = 0;
        if (wings != Wings::None) {
            wingCount = FindWings(wings, lowest, top, length, wingRanks);
            if (wingCount == 0) {
                return;
            }
        }
        HintOption* option = Open(type);
        if (option == nullptr) {
            return;
        }
        for (int r = top; r >= lowest; --r) {
            Take(*option, r, perRank);
        }
        for (int i = wingCount - 1; i >= 0; --i) {
            Take(*option, wingRanks[static_cast<std::size_t>(i)], kPairCards);
        }
        Close();
    }

    std::span<const CardCode> m_hand;
    HintList& m_hints;
    int m_limit;
    bool m_jokerBomb;
    int m_topRank;
    std::array<std::uint8_t, kRankSlots> m_rankCount{};
    std::array<std::uint8_t, kRankSlots> m_rankFirst{};
};

void FollowTripleWithPair(Proposer& p, int k)
{
    for (int r = std::max(k + 1, kLowestRank); r <= kHighestTripleWithPairRank; ++r) {
        if (p.Count(r) != kTripleCards) {
            continue;
        }
        // Wings range over every rank, jokers included, whatever TopRank says.
        for (int w = kLowestRank; w <= kHighestRank; ++w) {
            if (w != r && IsWingCount(p.Count(w))) {
                p.AddTripleWithPair(r, w);
                break;
            }
        }
    }
}

} // namespace

int TopRank(std::span<const CardCode> hand)
{
    return HoldsJokerBomb(hand) ? kRankTwo : kRankBigJoker;
}

void ComputeLeadHints(std::span<const CardCode> hand, HintList& hints)
{
    hints.HintCount = 0;
    if (hand.size() > kMaxHandCards) {
        return;
    }
    Proposer p(hand, hints, kMaxLeadHintOptions);
    p.AddGroups(PlayType::Single, kLowestRank, p.TopRank(), 1, 1);
    p.AddGroups(PlayType::Pair, kLowestRank, p.TopRank(), kPairCards, kPairCards);
    p.AddGroups(PlayType::Triple, kLowestRank, p.TopRank(), kTripleCards, kTripleCards);
    p.AddAllBombs();
    p.AddJokerBomb();
}

void ComputeFollowHints(
    std::span<const CardCode> hand, PlayType lastType, std::span<const CardCode> lastCards, HintList& hints)
{
    hints.HintCount = std::clamp(hints.HintCount, 0, kMaxHintOptions);
    if (hand.size() > kMaxHandCards || lastCards.empty() || lastCards.size() > kMaxPlayCards) {
        return;
    }
    Proposer p(hand, hints, kMaxHintOptions);
    const int lastCount = static_cast<int>(lastCards.size());
    const int k = Rank(lastCards.front()); // key rank
    const int b = Rank(lastCards.back()); // lowest rank
    const auto atLeast = [](int n) { return [n](int count) { return count >= n; }; };
    const auto exactly = [](int n) { return [n](int count) { return count == n; }; };

    switch (lastType) {
    case PlayType::Single:
        p.AddGroups(PlayType::Single, k + 1, p.TopRank(), 1, 1);
        p.AddGroups(PlayType::Single, k + 1, p.TopRank(), kPairCards, 1);
        p.AddGroups(PlayType::Single, k + 1, p.TopRank(), kTripleCards, 1);
        break;
    case PlayType::Pair:
        p.AddGroups(PlayType::Pair, k + 1, p.TopRank(), kPairCards, kPairCards);
        p.AddGroups(PlayType::Pair, k + 1, p.TopRank(), kTripleCards, kPairCards);
        break;
    case PlayType::Triple:
        p.AddGroups(PlayType::Triple, k + 1, p.TopRank(), kTripleCards, kTripleCards);
        break;
    case PlayType::PairRun:
        p.RunSearch(PlayType::PairRun, b + 1, lastCount / kPairCards, kPairCards, atLeast(kPairCards), Wings::None);
        break;
    case PlayType::TripleRun:
        p.RunSearch(
            PlayType::TripleRun, b + 1, lastCount / kTripleCards, kTripleCards, exactly(kTripleCards), Wings::None);
        break;
    case PlayType::TripleWithPair:
        FollowTripleWithPair(p, k);
        break;
    case PlayType::TripleRunWithPairs:
    case PlayType::TripleRunWithPairRun: {
        const int t = lastCount / kAirplaneUnit;
        // The lowest top that beats is k + 1, so the walk starts t - 1 ranks below it.
        const Wings wings = lastType == PlayType::TripleRunWithPairs ? Wings::LowestRanks : Wings::LowestBlock;
        p.RunSearch(lastType, k + 2 - t, t, kTripleCards, atLeast(kTripleCards), wings);
        break;
    }
    case PlayType::Bomb4:
    case PlayType::Bomb5:
    case PlayType::Bomb6:
    case PlayType::Bomb7:
    case PlayType::Bomb8:
        p.AddBombs(k + 1, [&](int n) { return n == lastCount; });
        p.AddBombs(kLowestRank, [&](int n) { return n > lastCount; });
        p.AddJokerBomb();
        return;
    case PlayType::JokerBomb:
        // Nothing beats it; the joker-bomb step finds nothing, as nobody else holds a joker.
        hints.HintCount = 0;
        p.AddJokerBomb();
        return;
    default:
        return; // a lead or a code that names no play
    }
    p.AddAllBombs();
    p.AddJokerBomb();
}

} // namespace qfpy::rules
