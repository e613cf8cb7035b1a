/*
 * Judges a hand by its rank counts alone. CountRanks turns cards into counts. PlanHand strips
 * jokers, bombs, 2s and blocks of triples from those counts greedily, then weighs the singles and
 * pairs that are left, giving a Plan whose Cost folds plays, bombs, controls and low groups into
 * one number. EnumeratePlays lists candidate plays through a Writer that fills the caller's span
 * in order and drops whatever does not fit. Beats tells whether one of those plays tops the last
 * play on the table.
 */
#include "strategy/planner.h"

#include <algorithm>

namespace qfpy::strategy {

namespace {

using rules::CardCode;
using rules::PlayType;

constexpr int kPair = 2;
constexpr int kTriple = 3;
constexpr int kBombSize = 4;
constexpr int kLargestBomb = 8;
constexpr int kBombTypeOffset = 5; // Bomb4 = 9 ... Bomb8 = 13
constexpr int kShortestPairRun = 3;
constexpr int kShortestTripleRun = 2;
constexpr int kLowGroupTop = 10;
constexpr int kWingChoices = 2; // a triple with a pair tries its two lowest wings
constexpr std::size_t kTwo = rules::kRankTwo;
constexpr std::size_t kSmall = rules::kRankSmallJoker;
constexpr std::size_t kBig = rules::kRankBigJoker;

// Cost weights: a play costs a turn; a bomb or a high group wins a trick back.
constexpr int kPlayCost = 10;
constexpr int kBombCredit = 7;
constexpr int kControlCredit = 4;
constexpr int kLowGroupCost = 1;

// The four jokers are two small and two big; any other mix of jokers is no joker bomb.
bool HasJokerBomb(const RankCounts& c)
{
    return c[kSmall] == kPair && c[kBig] == kPair;
}

// Blocks of consecutive ranks 3..A whose count passes `ok`, each [low, high].
template <typename Ok, typename Emit> void Blocks(const RankCounts& c, Ok ok, Emit emit)
{
    int start = -1;
    // The loop runs one rank past the top so that a block ending at the top rank is still closed
    // and emitted. For example, triples at 5, 6, 7 and 9 give [5,7], then [9,9].
    for (int r = rules::kLowestRank; r <= rules::kHighestRunRank + 1; ++r) {
        const bool in = r <= rules::kHighestRunRank && ok(c[static_cast<std::size_t>(r)]);
        if (in && start < 0)
            start = r;
        if (!in && start >= 0) {
            emit(start, r - 1);
            start = -1;
        }
    }
}

} // namespace

RankCounts CountRanks(std::span<const CardCode> cards)
{
    RankCounts counts{};
    for (CardCode c : cards) {
        const int rank = rules::Rank(c);
        // Codes whose rank falls outside the counted range add nothing.
        if (rank >= rules::kLowestRank && rank <= rules::kHighestRank)
            ++counts[static_cast<std::size_t>(rank)];
    }
    return counts;
}

int Plan::Cost() const
{
    // Example: 5 plays, 1 bomb, 2 controls and 2 low groups give 50 - 7 - 8 + 2 = 37.
    return plays * kPlayCost - bombs * kBombCredit - controls * kControlCredit + lowGroups * kLowGroupCost;
}

Plan PlanHand(const RankCounts& counts)
{
    Plan base;
    RankCounts c = counts;
    // Counted as one play and one bomb, then zeroed so that the joker loop below does not count
    // these jokers again.
    if (HasJokerBomb(c)) {
        ++base.plays;
        ++base.bombs;
        c[kSmall] = c[kBig] = 0;
    }
    for (std::size_t r : {kSmall, kBig}) {
        // Any remaining number of one joker rank is one play and one control; a pair of big jokers
        // goes out together.
        if (c[r] > 0) {
            base.plays += 1;
            base.controls += 1;
        }
    }
    for (int r = rules::kLowestRank; r <= rules::kRankTwo; ++r) {
        auto& n = c[static_cast<std::size_t>(r)];
        // This covers ranks 3 through 2. Four or more cards of a rank become one bomb play, and
        // zeroing them keeps them out of the triples, pairs and singles below.
        if (n >= kBombSize) {
            ++base.plays;
            ++base.bombs;
            n = 0;
        }
    }
    // 2s: one high group (a triple of 2s also takes a wing).
    int wingSlots = 0;
    // One to three 2s make one play; only exactly three 2s offer a wing slot.
    if (c[kTwo] > 0) {
        ++base.plays;
        ++base.controls;
        if (c[kTwo] == kTriple)
            ++wingSlots;
        c[kTwo] = 0;
    }
    // Triples: consecutive ones fly together, each triple takes one pair.
    Blocks(
        c, [](int n) { return n == kTriple; },
        [&](int low, int high) {
            // Each block of consecutive triples is one play, and each triple in it can carry one
            // pair. For example, triples at 7, 8 and 9 give 1 play and 3 wing slots.
            base.plays += 1;
            wingSlots += high - low + 1;
            for (int r = low; r <= high; ++r)
                c[static_cast<std::size_t>(r)] = 0;
        });
    int singles = 0;
    int pairs = 0;
    int lowSingles = 0;
    int lowPairs = 0;
    // Only counts of 0, 1 or 2 remain in 3..A here, because triples, bombs and 2s are zeroed.
    // Every single is its own play.
    for (int r = rules::kLowestRank; r <= rules::kRankAce; ++r) {
        const int n = c[static_cast<std::size_t>(r)];
        singles += n == 1;
        pairs += n == kPair;
        lowSingles += n == 1 && r <= kLowGroupTop;
        lowPairs += n == kPair && r <= kLowGroupTop;
    }
    // Pairs either run or serve as wings; take whichever needs fewer plays.
    int runPlays = 0;
    int runPairs = 0;
    int runLowPairs = 0;
    // Only runs of at least three consecutive pairs count, one play each; runLowPairs counts the
    // run's pairs at rank 10 or below.
    Blocks(
        c, [](int n) { return n == kPair; },
        [&](int low, int high) {
            if (high - low + 1 < kShortestPairRun)
                return;
            ++runPlays;
            runPairs += high - low + 1;
            runLowPairs += std::max(0, std::min(high, kLowGroupTop) - low + 1);
        });
    // A assumes no pair runs, with each pair not taken as a wing costing a play. B plays the runs
    // and pays for the pairs outside them that wings do not take. Example: pairs at 4, 5, 6 and 9
    // with one wing slot give A = 3 and B = 1 + 0 = 1.
    const int loosePairsA = std::max(0, pairs - wingSlots);
    const int loosePairsB = runPlays + std::max(0, pairs - runPairs - wingSlots);
    Plan plan = base;
    plan.plays += singles;
    plan.lowGroups = lowSingles;
    // On a tie the count without runs stands. Pairs absorbed by runs or wings are taken off the
    // low groups.
    if (loosePairsB < loosePairsA) {
        plan.plays += loosePairsB;
        plan.lowGroups += std::max(0, lowPairs - runLowPairs - wingSlots);
    } else {
        plan.plays += loosePairsA;
        plan.lowGroups += std::max(0, lowPairs - wingSlots);
    }
    return plan;
}

namespace {

// Fills the caller's span from the front. Open returns null once it is full, so later plays are
// skipped and Count never exceeds the span's size.
class Writer {
public:
    explicit Writer(std::span<RankPlay> out)
        : m_out(out)
    {
    }
    RankPlay* Open(PlayType type, int key)
    {
        if (m_n >= m_out.size())
            return nullptr;
        RankPlay& p = m_out[m_n++];
        // Resets the slot so that take counts from earlier contents of the buffer do not carry
        // over.
        p = RankPlay{};
        p.type = type;
        p.key = static_cast<std::uint8_t>(key);
        return &p;
    }
    static void Take(RankPlay& p, int rank, int k)
    {
        p.take[static_cast<std::size_t>(rank)] = static_cast<std::uint8_t>(p.take[static_cast<std::size_t>(rank)] + k);
        p.cards = static_cast<std::uint8_t>(p.cards + k);
    }
    std::size_t Count() const { return m_n; }

private:
    std::span<RankPlay> m_out;
    std::size_t m_n = 0;
};

} // namespace

std::size_t EnumeratePlays(const RankCounts& c, bool jokerBombKept, std::span<RankPlay> out)
{
    Writer w(out);
    // With the four jokers held, singles and pairs stop at the 2, so no joker leaves the joker
    // bomb.
    const int topGroupRank = jokerBombKept ? rules::kRankTwo : rules::kRankBigJoker;
    const auto n = [&](int r) { return static_cast<int>(c[static_cast<std::size_t>(r)]); };
    // A group may come out of a rank of up to three cards; a bomb stays whole.
    const auto groupable = [&](int r, int k) { return n(r) >= k && (n(r) < kBombSize || r > rules::kRankTwo); };
    for (int r = rules::kLowestRank; r <= topGroupRank; ++r) {
        if (groupable(r, 1)) {
            if (RankPlay* p = w.Open(PlayType::Single, r))
                Writer::Take(*p, r, 1);
        }
        if (groupable(r, kPair)) {
            if (RankPlay* p = w.Open(PlayType::Pair, r))
                Writer::Take(*p, r, kPair);
        }
    }
    // Triples and triples with a pair (wings: the lowest two ranks that can give a pair).
    for (int r = rules::kLowestRank; r <= rules::kRankTwo; ++r) {
        if (!groupable(r, kTriple))
            continue;
        if (RankPlay* p = w.Open(PlayType::Triple, r))
            Writer::Take(*p, r, kTriple);
        // Each triple is tried with the first two other ranks, from 3 up, that can give a pair,
        // each as its own play. For example, 888 with pairs possible at 3, 5 and 6 gives 888+33
        // and 888+55.
        int wings = 0;
        for (int v = rules::kLowestRank; v <= topGroupRank && wings < kWingChoices; ++v) {
            if (v == r || !groupable(v, kPair))
                continue;
            ++wings;
            if (RankPlay* p = w.Open(PlayType::TripleWithPair, r)) {
                Writer::Take(*p, r, kTriple);
                Writer::Take(*p, v, kPair);
            }
        }
    }
    // Pair runs: every run of three or more pairs inside a block.
    Blocks(
        c, [](int k) { return k >= kPair && k < kBombSize; },
        [&](int low, int high) {
            // Blocks admit ranks with two or three cards. Every sub-run of three or more ranks is
            // listed, keyed by its top rank; for example, block 4..7 gives 4-6, 4-7 and 5-7.
            for (int a = low; a <= high; ++a) {
                for (int b = a + kShortestPairRun - 1; b <= high; ++b) {
                    if (RankPlay* p = w.Open(PlayType::PairRun, b)) {
                        for (int r = a; r <= b; ++r)
                            Writer::Take(*p, r, kPair);
                    }
                }
            }
        });
    // Triple runs, bare and with t pairs as wings (the lowest t ranks outside the run that can
    // give a pair; their being consecutive makes the airplane an 8).
    Blocks(
        c, [](int k) { return k == kTriple; },
        [&](int low, int high) {
            for (int a = low; a <= high; ++a) {
                for (int b = a + kShortestTripleRun - 1; b <= high; ++b) {
                    if (RankPlay* p = w.Open(PlayType::TripleRun, b)) {
                        for (int r = a; r <= b; ++r)
                            Writer::Take(*p, r, kTriple);
                    }
                    // The bare run has already been opened. Without t wing ranks outside the run,
                    // only the bare run is listed.
                    const int t = b - a + 1;
                    std::array<int, rules::kRankSlots> wing{};
                    int found = 0;
                    for (int v = rules::kLowestRank; v <= topGroupRank && found < t; ++v) {
                        if ((v >= a && v <= b) || !groupable(v, kPair))
                            continue;
                        wing[static_cast<std::size_t>(found++)] = v;
                    }
                    if (found < t)
                        continue;
                    // For example, run 5-6 with wings at 3 and 4 is consecutive, so it becomes
                    // TripleRunWithPairRun.
                    bool consecutive = true;
                    for (int i = 1; i < t; ++i)
                        consecutive = consecutive
                            && wing[static_cast<std::size_t>(i)] == wing[static_cast<std::size_t>(i - 1)] + 1;
                    const PlayType type = consecutive ? PlayType::TripleRunWithPairRun : PlayType::TripleRunWithPairs;
                    if (RankPlay* p = w.Open(type, b)) {
                        for (int r = a; r <= b; ++r)
                            Writer::Take(*p, r, kTriple);
                        for (int i = 0; i < t; ++i)
                            Writer::Take(*p, wing[static_cast<std::size_t>(i)], kPair);
                    }
                }
            }
        });
    // Bombs whole, then the four jokers.
    for (int r = rules::kLowestRank; r <= rules::kRankTwo; ++r) {
        // A rank of four to eight cards gives one bomb whose type is its size plus 5, from 9 to
        // 13.
        if (n(r) >= kBombSize && n(r) <= kLargestBomb) {
            if (RankPlay* p = w.Open(static_cast<PlayType>(n(r) + kBombTypeOffset), r))
                Writer::Take(*p, r, n(r));
        }
    }
    if (HasJokerBomb(c)) {
        if (RankPlay* p = w.Open(PlayType::JokerBomb, rules::kRankBigJoker)) {
            Writer::Take(*p, rules::kRankSmallJoker, kPair);
            Writer::Take(*p, rules::kRankBigJoker, kPair);
        }
    }
    return w.Count();
}

bool Beats(const RankPlay& play, PlayType lastType, int lastKey, int lastCount)
{
    // Same type and same size: only a higher key wins. A run of three pairs never meets a run of
    // four pairs on this path.
    if (play.type == lastType && play.cards == lastCount)
        return play.key > lastKey;
    // An airplane whose wing pairs are consecutive may still top one with loose wings of the same
    // size.
    if (play.type == PlayType::TripleRunWithPairRun && lastType == PlayType::TripleRunWithPairs)
        return play.cards == lastCount && play.key > lastKey;
    // Otherwise only a bomb with a higher type value wins. Among bombs, 9..13 by size, a larger
    // bomb beats a smaller one whatever its rank.
    return rules::IsBomb(play.type) && play.type > lastType;
}

} // namespace qfpy::strategy
