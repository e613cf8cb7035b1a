/*
 * Tests ComputeLeadHints and ComputeFollowHints through readable summaries. Describe turns a
 * HintList into strings of type name and ranks, in list order. LeadHints and FollowHints build the
 * hand with HandFrom, and FollowHints first classifies the last play so it arrives in key order
 * with its type. The expected lists fix the order of proposals as well as their contents. Other
 * tests show how HintCount left over from before is treated, what the list holds at most, and what
 * happens with last plays that are empty, oversized or out of range.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card_literals.h"
#include "rules/hint.h"

namespace qfpy::rules {
namespace {

using testing::HandFrom;
using testing::RanksText;

// "Pair: A A" per proposal, in list order.
std::vector<std::string> Describe(const HintList& hints)
{
    std::vector<std::string> out;
    // Options() is the clamped view of the list, so a broken HintCount cannot make this loop read
    // past the buffer.
    for (const HintOption& option : hints.Options()) {
        out.push_back(std::string(PlayTypeName(option.type)) + ": " + RanksText(option.Cards()));
    }
    return out;
}

std::vector<std::string> LeadHints(const char* hand)
{
    HintList hints;
    ComputeLeadHints(HandFrom(hand), hints);
    return Describe(hints);
}

std::vector<std::string> FollowHints(const char* hand, const char* last)
{
    auto lastCards = HandFrom(last);
    const PlayType lastType = ClassifyPlay(lastCards, false);
    // A last play that does not classify only marks the failure, and the hints are still computed.
    EXPECT_NE(lastType, PlayType::Invalid) << last;
    HintList hints;
    ComputeFollowHints(HandFrom(hand), lastType, lastCards, hints);
    return Describe(hints);
}

using Hints = std::vector<std::string>;

TEST(ComputeLeadHints, SinglesPairsTriplesThenBombs)
{
    // Singles come only from ranks held once, lowest first (4, 5, 9, 2). Then come pairs, then
    // triples, then bombs, with the joker bomb last.
    EXPECT_EQ(LeadHints("BJ BJ SJ SJ 2 A A K K K Q Q Q Q 9 5 4 3 3"),
        (Hints{"Single: 4", "Single: 5", "Single: 9", "Single: 2", "Pair: 3 3", "Pair: A A", "Triple: K K K",
            "Bomb4: Q Q Q Q", "JokerBomb: SJ SJ BJ BJ"}));
    // One joker of each kind: they are plain singles after the 2, and there is no joker bomb.
    EXPECT_EQ(LeadHints("BJ SJ 2 A A K K K Q Q Q Q 9 5 4 3 3"),
        (Hints{"Single: 4", "Single: 5", "Single: 9", "Single: 2", "Single: SJ", "Single: BJ", "Pair: 3 3", "Pair: A A",
            "Triple: K K K", "Bomb4: Q Q Q Q"}));
    // The eight nines are offered only as one Bomb8, never split into smaller sets.
    EXPECT_EQ(LeadHints("9 9 9 9 9 9 9 9 3"), (Hints{"Single: 3", "Bomb8: 9 9 9 9 9 9 9 9"}));
}

TEST(ComputeLeadHints, EmptyOrOversizedHandProposesNothing)
{
    // Leading always starts a new list. The count of 7 goes back to 0, and an oversized 34-card
    // hand adds nothing.
    HintList hints;
    hints.HintCount = 7; // left over from an earlier turn
    ComputeLeadHints(std::span<const CardCode>{}, hints);
    EXPECT_EQ(hints.HintCount, 0);

    const std::vector<CardCode> oversized(34, MakeCard(9, 8));
    ComputeLeadHints(oversized, hints);
    EXPECT_EQ(hints.HintCount, 0);
}

TEST(ComputeFollowHints, SinglesPairsAndTriples)
{
    const struct {
        const char* name;
        const char* hand;
        const char* last;
        Hints want;
    } cases[] = {
        {"single: lone cards, then from pairs, then from triples; a bomb is never split",
            "BJ SJ 2 A A K K K Q Q Q Q 9 9 9 5 4 3 3", "5",
            {"Single: 2", "Single: SJ", "Single: BJ", "Single: A", "Single: 9", "Single: K", "Bomb4: Q Q Q Q"}},
        {"single while all four jokers are kept", "BJ BJ SJ SJ 2 7 7", "5",
            {"Single: 2", "Single: 7", "JokerBomb: SJ SJ BJ BJ"}},
        {"pair of aces with nothing higher but bombs", "BJ BJ SJ SJ K K K 7 7 7 7 5 5 3", "A A",
            {"Bomb4: 7 7 7 7", "JokerBomb: SJ SJ BJ BJ"}},
        {"pair from pairs, then from triples", "BJ BJ 2 2 2 K K 9 9 3 3", "8 8",
            {"Pair: 9 9", "Pair: K K", "Pair: BJ BJ", "Pair: 2 2"}},
        {"triple", "A A A 9 9 9 9 7 7 7 4 4 4", "5 5 5", {"Triple: 7 7 7", "Triple: A A A", "Bomb4: 9 9 9 9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FollowHints(c.hand, c.last), c.want);
    }
}

TEST(ComputeFollowHints, RunsTakeTheLowestRunOfEachBlock)
{
    const struct {
        const char* name;
        const char* hand;
        const char* last;
        Hints want;
    } cases[] = {
        {"pair runs above the last one's lowest rank", "10 10 9 9 8 8 6 6 5 5 4 4 3 3", "5 5 4 4 3 3",
            {"PairRun: 6 6 5 5 4 4", "PairRun: 10 10 9 9 8 8"}},
        {"one block, its lowest run", "A A K K Q Q J J", "5 5 4 4 3 3", {"PairRun: K K Q Q J J"}},
        {"a four-card rank serves as a pair", "8 8 8 8 7 7 6 6", "5 5 4 4 3 3",
            {"PairRun: 8 8 7 7 6 6", "Bomb4: 8 8 8 8"}},
        {"a four-card rank is no triple of a triple run", "8 8 8 8 7 7 7 6 6 6", "4 4 4 3 3 3",
            {"TripleRun: 7 7 7 6 6 6", "Bomb4: 8 8 8 8"}},
        {"runs never reach the two", "2 2 2 A A A 9 9", "4 4 4 3 3 3", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FollowHints(c.hand, c.last), c.want);
    }
}

TEST(ComputeFollowHints, TriplesWithWings)
{
    const struct {
        const char* name;
        const char* hand;
        const char* last;
        Hints want;
    } cases[] = {
        {"triple with the lowest pair or triple as its wing", "A A A Q Q Q Q 9 9 9 6 6 6 3 3 3", "5 5 5 3 3",
            {"TripleWithPair: 6 6 6 3 3", "TripleWithPair: 9 9 9 3 3", "TripleWithPair: A A A 3 3", "Bomb4: Q Q Q Q"}},
        {"no wing but the triple itself", "9 9 9 5", "5 5 5 3 3", {}},
        // The wing range reaches the jokers even while all four are kept; the classification
        // refuses that proposal when it is played.
        {"joker pair wing while the four jokers are kept", "BJ BJ SJ SJ 9 9 9", "5 5 5 3 3",
            {"TripleWithPair: 9 9 9 SJ SJ", "JokerBomb: SJ SJ BJ BJ"}},
        {"airplane: a four-card rank serves as a triple, wings listed from the highest", "K K 8 8 8 8 7 7 7 3 3",
            "5 5 5 4 4 4 9 9 3 3", {"TripleRunWithPairs: 8 8 8 7 7 7 K K 3 3", "Bomb4: 8 8 8 8"}},
        {"airplane: no joker wings while the four jokers are kept", "BJ BJ SJ SJ 10 10 10 9 9 9 4 4",
            "5 5 5 4 4 4 9 9 3 3", {"JokerBomb: SJ SJ BJ BJ"}},
        {"airplane with consecutive wings is still offered as a 7", "10 10 10 9 9 9 5 5 4 4", "8 8 8 7 7 7 6 6 3 3",
            {"TripleRunWithPairs: 10 10 10 9 9 9 5 5 4 4"}},
        {"airplane of pairs in a run takes the lowest block", "Q Q J J 10 10 10 9 9 9 4 4 3 3 3", "8 8 8 7 7 7 4 4 3 3",
            {"TripleRunWithPairRun: 10 10 10 9 9 9 4 4 3 3"}},
        {"airplane of pairs in a run: a block must skip the run", "Q Q J J 10 10 10 9 9 9 5 5 3 3",
            "8 8 8 7 7 7 4 4 3 3", {"TripleRunWithPairRun: 10 10 10 9 9 9 Q Q J J"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FollowHints(c.hand, c.last), c.want);
    }
}

TEST(ComputeFollowHints, BombsBySizeThenLargerBombsByRank)
{
    // The last play is Bomb4 of kings, so the first proposal is the same size with a higher rank.
    // Larger bombs follow by rank, not by size: the 6s (Bomb6) come before the 8s (Bomb5), and the
    // 4s, below the kings, do not appear.
    EXPECT_EQ(FollowHints("A A A A 8 8 8 8 8 6 6 6 6 6 6 4 4 4 4", "K K K K"),
        (Hints{"Bomb4: A A A A", "Bomb6: 6 6 6 6 6 6", "Bomb5: 8 8 8 8 8"}));
    // Eight nines cannot beat eight tens, which leaves only the joker bomb.
    EXPECT_EQ(FollowHints("BJ BJ SJ SJ 9 9 9 9 9 9 9 9", "10 10 10 10 10 10 10 10"), (Hints{"JokerBomb: SJ SJ BJ BJ"}));
}

TEST(ComputeFollowHints, NothingBeatsTheFourJokers)
{
    HintList hints;
    hints.HintCount = 3; // the list is emptied, not appended to
    const auto jokers = HandFrom("BJ BJ SJ SJ");
    ComputeFollowHints(HandFrom("2 2 2 2 A A A A"), PlayType::JokerBomb, jokers, hints);
    EXPECT_EQ(hints.HintCount, 0);
}

// The hand's run is one step above the last play's run from K down to 3, and all 33 of its cards
// go into a single proposal.
TEST(ComputeFollowHints, ElevenTripleRunFillsAWholeProposal)
{
    const char* run = "A A A K K K Q Q Q J J J 10 10 10 9 9 9 8 8 8 7 7 7 6 6 6 5 5 5 4 4 4";
    EXPECT_EQ(FollowHints(run, "K K K Q Q Q J J J 10 10 10 9 9 9 8 8 8 7 7 7 6 6 6 5 5 5 4 4 4 3 3 3"),
        (Hints{std::string("TripleRun: ") + run}));
}

TEST(ComputeFollowHints, AppendsUpToThirtyProposals)
{
    HintList hints;
    // A count of 28 is kept, and new proposals go after it. Six singles beat the 3, more than the
    // room left, so the count stops at kMaxHintOptions.
    hints.HintCount = 28; // filled earlier in the turn
    ComputeFollowHints(HandFrom("A K Q J 10 9"), PlayType::Single, HandFrom("3"), hints);
    EXPECT_EQ(hints.HintCount, kMaxHintOptions);

    hints.HintCount = 1000; // a broken count is pulled back into the list
    ComputeFollowHints(HandFrom("A K Q J 10 9"), PlayType::Single, HandFrom("3"), hints);
    EXPECT_EQ(hints.HintCount, kMaxHintOptions);
}

TEST(ComputeFollowHints, MeaninglessLastPlaysAddNothing)
{
    const auto hand = HandFrom("A A A K K K Q Q 5 5 5 3 3");
    const struct {
        const char* name;
        PlayType type;
        std::vector<CardCode> last;
    } cases[] = {
        {"lead", PlayType::Invalid, HandFrom("3")},
        {"no cards", PlayType::Single, {}},
        {"type byte out of range", static_cast<PlayType>(77), HandFrom("3")},
        {"pair run of no pairs", PlayType::PairRun, HandFrom("3")},
        {"key rank far above any card", PlayType::Pair, {MakeCard(255, 8), MakeCard(255, 8)}},
        {"oversized last play", PlayType::Bomb8, std::vector<CardCode>(34, MakeCard(3, 8))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HintList hints;
        ComputeFollowHints(hand, c.type, c.last, hints);
        EXPECT_EQ(hints.HintCount, 0);
    }
    // Ranks below 3 in a last play start the searches at 3, not before the rank table.
    HintList hints;
    // The last play's rank 0 begins the search at 3. A K is the only triple run, and its lowest
    // wings are 5 5 and 3 3, listed from the highest.
    ComputeFollowHints(hand, PlayType::TripleRunWithPairs, std::vector<CardCode>(10, MakeCard(0, 8)), hints);
    EXPECT_EQ(Describe(hints), (Hints{"TripleRunWithPairs: A A A K K K 5 5 3 3"}));
}

TEST(ComputeHints, BrokenCountsNeverReachPastTheirBuffers)
{
    // The record fields are plain values another module writes; the views clamp them.
    LastPlayRecord last;
    // Record fills the fields properly first, and then the count is overwritten with 200 to check
    // the clamp.
    last.Record(PlayType::Single, HandFrom("4"));
    last.LastPlayCount = 200;
    EXPECT_EQ(last.Cards().size(), static_cast<std::size_t>(kMaxPlayCards));
    HintList hints;
    // A negative count makes Options() empty. A count of 99 and an option size of 250 are both
    // clamped to the buffer sizes.
    hints.HintCount = -3;
    EXPECT_TRUE(hints.Options().empty());
    hints.HintCount = 99;
    hints.HintOptions[0].size = 250;
    EXPECT_EQ(hints.Options().size(), static_cast<std::size_t>(kMaxHintOptions));
    EXPECT_EQ(hints.Options()[0].Cards().size(), static_cast<std::size_t>(kMaxPlayCards));
}

} // namespace
} // namespace qfpy::rules
