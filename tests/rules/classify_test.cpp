/*
 * Tests ClassifyPlay and its public shape predicates on hands written in card notation. Check
 * first puts each case into hand order with HandFrom. It then classifies the hand and compares
 * both the returned PlayType and the rank order afterwards, since ClassifyPlay may move the cards
 * into key order, with the triples first and the wings behind them. The second argument says
 * whether the hand holds all four jokers. When it is true, every joker play except the joker bomb
 * is refused. Further tests cover card counts that never form a combination, codes that are not
 * cards, how long the five-card-set marker lasts, the CurrentPlay overload, and the predicates'
 * bounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card_literals.h"
#include "rules/classify.h"

namespace qfpy::rules {
namespace {

using testing::HandFrom;
using testing::RanksText;

struct Case {
    const char* name;
    const char* cards; // any order: put into hand order first, as every caller does
    PlayType want;
    // Left null, the case asserts that classification leaves the hand order unchanged.
    const char* keyOrder = nullptr; // ranks after classification; nullptr: hand order kept
};

// The ranks are taken before ClassifyPlay runs, because it works on the cards by reference and may
// reorder them. Comparing against that snapshot catches any reordering the case does not expect.
void Check(const Case& c, bool handHoldsJokerBomb)
{
    SCOPED_TRACE(c.name);
    auto cards = HandFrom(c.cards);
    const std::string handOrder = RanksText(cards);
    EXPECT_EQ(ClassifyPlay(cards, handHoldsJokerBomb), c.want);
    EXPECT_EQ(RanksText(cards), c.keyOrder != nullptr ? c.keyOrder : handOrder);
}

// Only jokers of the same kind make a pair or a triple, so "BJ SJ" is invalid. Two pairs are not a
// run, and a single rank from four up to eight cards is Bomb4 to Bomb8. Four mixed jokers are the
// JokerBomb.
TEST(ClassifyPlay, SinglesPairsTriplesAndBombs)
{
    const Case cases[] = {
        {"single", "3", PlayType::Single},
        {"single joker", "BJ", PlayType::Single},
        {"pair", "5H 5D", PlayType::Pair},
        {"two ranks", "5 4", PlayType::Invalid},
        {"big and small joker", "BJ SJ", PlayType::Invalid},
        {"two big jokers", "BJ BJ", PlayType::Pair},
        {"two small jokers", "SJ SJ", PlayType::Pair},
        {"triple", "9 9 9", PlayType::Triple},
        {"triple with a stray", "9 9 8", PlayType::Invalid},
        {"two big jokers and a small", "BJ BJ SJ", PlayType::Invalid},
        {"four twos", "2 2 2 2", PlayType::Bomb4},
        {"four jokers", "SJ BJ SJ BJ", PlayType::JokerBomb},
        {"three and one", "5 5 5 4", PlayType::Invalid},
        {"two pairs", "5 5 4 4", PlayType::Invalid},
        {"five of a rank", "7 7 7 7 7", PlayType::Bomb5},
        {"six of a rank", "7 7 7 7 7 7", PlayType::Bomb6},
        {"seven of a rank", "7 7 7 7 7 7 7", PlayType::Bomb7},
        {"seven cards, two ranks", "8 7 7 7 7 7 7", PlayType::Invalid},
        {"eight of a rank", "K K K K K K K K", PlayType::Bomb8},
    };
    for (const auto& c : cases) {
        Check(c, false);
    }
}

// The hand order "5 5 4 4 4" has the pair first, so classification moves the triple to the front.
// When the triple already ranks higher, nothing moves.
TEST(ClassifyPlay, TripleWithPairLeadsWithTheTriple)
{
    const Case cases[] = {
        {"pair above the triple is moved behind it", "5 5 4 4 4", PlayType::TripleWithPair, "4 4 4 5 5"},
        {"triple above the pair keeps its order", "5 5 5 4 4", PlayType::TripleWithPair},
        {"joker pair as the wing", "BJ BJ 9 9 9", PlayType::TripleWithPair, "9 9 9 BJ BJ"},
        {"two and a single", "5 5 5 4 3", PlayType::Invalid},
        {"two pairs and a single", "5 5 4 4 3", PlayType::Invalid},
    };
    for (const auto& c : cases) {
        Check(c, false);
    }
}

// Pair runs need at least three pairs and triple runs at least two triples. Neither kind of run
// may reach the two. Twenty cards that are ten pairs read as a PairRun, even though that count
// could also fit an airplane with pairs.
TEST(ClassifyPlay, RunsOfPairsAndTriples)
{
    const Case cases[] = {
        {"three pairs up to the ace", "A A K K Q Q", PlayType::PairRun},
        {"pairs through the two", "2 2 A A K K", PlayType::Invalid},
        {"four and a pair", "5 5 5 5 4 4", PlayType::Invalid},
        {"pairs with a gap", "7 7 5 5 4 4", PlayType::Invalid},
        {"four pairs", "6 6 5 5 4 4 3 3", PlayType::PairRun},
        {"twelve pairs, ace down to 3", "A A K K Q Q J J 10 10 9 9 8 8 7 7 6 6 5 5 4 4 3 3", PlayType::PairRun},
        {"ten pairs come before airplanes", "Q Q J J 10 10 9 9 8 8 7 7 6 6 5 5 4 4 3 3", PlayType::PairRun},
        {"two triples up to the ace", "A A A K K K", PlayType::TripleRun},
        {"triples through the two", "2 2 2 A A A", PlayType::Invalid},
        {"a card outside the triples", "6 6 5 5 5 4 4 4 3", PlayType::Invalid},
        {"three triples", "6 6 6 5 5 5 4 4 4", PlayType::TripleRun},
        {"twelve cards as triples", "6 6 6 5 5 5 4 4 4 3 3 3", PlayType::TripleRun},
        {"eleven triples, ace down to 4", "A A A K K K Q Q Q J J J 10 10 10 9 9 9 8 8 8 7 7 7 6 6 6 5 5 5 4 4 4",
            PlayType::TripleRun},
    };
    for (const auto& c : cases) {
        Check(c, false);
    }
}

// An airplane is a run of triples plus one pair for each triple. It is TripleRunWithPairRun when
// the pairs are consecutive and TripleRunWithPairs otherwise. The key order puts the triples first
// and then the pairs from the highest down. Two five-card sets split into triples 6 5 and pairs 6
// 5. Four of a rank, and triples of 2 and A, are refused. Fifteen cards of five triples read as a
// TripleRun.
TEST(ClassifyPlay, AirplanesWithPairs)
{
    const Case cases[] = {
        {"pairs run", "6 6 6 5 5 5 4 4 3 3", PlayType::TripleRunWithPairRun},
        {"pair above the triples", "6 6 5 5 5 4 4 4 3 3", PlayType::TripleRunWithPairs, "5 5 5 4 4 4 6 6 3 3"},
        {"pairs apart", "8 8 8 7 7 7 5 5 3 3", PlayType::TripleRunWithPairs},
        {"two five-card sets", "6 6 6 6 6 5 5 5 5 5", PlayType::TripleRunWithPairRun, "6 6 6 5 5 5 6 6 5 5"},
        {"five-card set over a triple", "5 5 5 5 5 4 4 4 3 3", PlayType::Invalid},
        {"four of a rank as a pair", "6 6 6 5 5 5 4 4 4 4", PlayType::Invalid},
        {"four of a rank as a triple", "9 9 6 6 5 5 5 5 3 3", PlayType::Invalid},
        {"fewer triples and singles", "A Q J 9 9 9 8 8 8 6 5 5 4 4 3", PlayType::Invalid},
        {"five-card sets of 2 and A", "2 2 2 2 2 A A A A A", PlayType::Invalid},
        {"fifteen cards opening with five-card sets", "7 7 7 7 7 6 6 6 6 6 4 4 4 3 3", PlayType::Invalid},
        {"triples of 2 and A", "2 2 2 A A A 5 5 4 4", PlayType::Invalid},
        {"triples apart", "9 9 9 7 7 7 5 5 4 4", PlayType::Invalid},
        {"joker pair as a wing", "BJ BJ 9 9 9 8 8 8 3 3", PlayType::TripleRunWithPairs, "9 9 9 8 8 8 BJ BJ 3 3"},
        {"big joker pair over small joker pair runs", "BJ BJ SJ SJ 9 9 9 8 8 8", PlayType::TripleRunWithPairRun,
            "9 9 9 8 8 8 BJ BJ SJ SJ"},
        {"three triples, pairs run", "K K K Q Q Q J J J 5 5 4 4 3 3", PlayType::TripleRunWithPairRun},
        {"three triples, pairs apart", "K K K Q Q Q J J J 9 9 7 7 5 5", PlayType::TripleRunWithPairs},
        {"three triples under a pair", "A A K K K Q Q Q J J J 5 5 3 3", PlayType::TripleRunWithPairs,
            "K K K Q Q Q J J J A A 5 5 3 3"},
        {"five triples", "A A A K K K Q Q Q J J J 10 10 10 8 8 6 6 5 5 4 4 3 3", PlayType::TripleRunWithPairs},
        {"six triples, six pairs in a run", "A A A K K K Q Q Q J J J 10 10 10 9 9 9 8 8 7 7 6 6 5 5 4 4 3 3",
            PlayType::TripleRunWithPairRun},
        {"fifteen cards as triples come first", "7 7 7 6 6 6 5 5 5 4 4 4 3 3 3", PlayType::TripleRun},
    };
    for (const auto& c : cases) {
        Check(c, false);
    }
}

// With all four jokers in the hand, any play that uses jokers is Invalid, except the four jokers
// themselves. A two is unaffected.
TEST(ClassifyPlay, NoJokerLeavesTheHandWhileItKeepsAllFour)
{
    const Case cases[] = {
        {"single joker", "SJ", PlayType::Invalid},
        {"joker pair", "BJ BJ", PlayType::Invalid},
        {"triple with a joker pair", "BJ BJ 9 9 9", PlayType::Invalid},
        {"airplane with a joker pair", "BJ BJ 9 9 9 8 8 8 3 3", PlayType::Invalid},
        {"airplane with both joker pairs", "BJ BJ SJ SJ 9 9 9 8 8 8", PlayType::Invalid},
        {"the four jokers themselves", "BJ BJ SJ SJ", PlayType::JokerBomb},
        {"a two is no joker", "2", PlayType::Single},
        {"airplane without jokers", "9 9 9 8 8 8 4 4 3 3", PlayType::TripleRunWithPairRun},
    };
    for (const auto& c : cases) {
        Check(c, true);
    }
}

// Each string is only a card count. Whatever ranks it holds, ClassifyPlay must answer Invalid.
TEST(ClassifyPlay, CountsWithNoCombination)
{
    // 11, 13, 26 and 28 cards are never a combination, whatever they are; nor are 0 or 34.
    for (const char* cards : {
             "6 6 6 5 5 5 4 4 4 3 3",
             "7 7 7 6 6 6 5 5 5 4 4 4 3",
             "A A K K Q Q J J 10 10 9 9 8 8 7 7 6 6 5 5 4 4 3 3 2 2",
             "A A A K K K Q Q Q J J J 10 10 10 9 9 9 8 8 8 7 7 7 6 6 6 5",
             "",
             "A A A K K K Q Q Q J J J 10 10 10 9 9 9 8 8 8 7 7 7 6 6 6 5 5 5 4 4 4 3",
         }) {
        SCOPED_TRACE(cards);
        auto hand = HandFrom(cards);
        EXPECT_EQ(ClassifyPlay(hand, false), PlayType::Invalid);
    }
}

// These codes are built with MakeCard because CardFrom cannot write them: two suit bits, no suit,
// ranks out of range, or a joker carrying suit 8.
TEST(ClassifyPlay, CardsThatAreNoCardsAreInvalid)
{
    const struct {
        const char* name;
        std::vector<CardCode> cards;
    } cases[] = {
        {"suit field of two bits", {MakeCard(9, 3)}},
        {"pair with no suit", {MakeCard(9, 0), MakeCard(9, 0)}},
        {"rank below 3", {MakeCard(2, 8), MakeCard(2, 4)}},
        {"rank above the big joker", {MakeCard(18, 1), MakeCard(18, 1), MakeCard(18, 1), MakeCard(18, 1)}},
        {"joker with a suit", {MakeCard(17, 8)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const, and ClassifyPlay may reorder its input, so each case works on a
        // copy.
        auto cards = c.cards;
        EXPECT_EQ(ClassifyPlay(cards, false), PlayType::Invalid);
    }
}

// Classifying the five-card-set hand first must not change the next, unrelated airplane. Its pairs
// 5 5 and 3 3 are apart, so it has to stay TripleRunWithPairs.
TEST(ClassifyPlay, FiveCardSetMarkerLastsOneClassification)
{
    auto fiveSets = HandFrom("6 6 6 6 6 5 5 5 5 5");
    EXPECT_EQ(ClassifyPlay(fiveSets, false), PlayType::TripleRunWithPairRun);
    auto next = HandFrom("8 8 8 7 7 7 5 5 3 3");
    EXPECT_EQ(ClassifyPlay(next, false), PlayType::TripleRunWithPairs);
}

// A valid play stores its type and its cards in key order in current. An Invalid play resets only
// the type, and the earlier cards stay.
TEST(ClassifyPlay, CurrentPlayKeepsTheLastValidCards)
{
    CurrentPlay current;
    auto pair = HandFrom("5 5 4 4 4");
    EXPECT_EQ(ClassifyPlay(pair, false, current), PlayType::TripleWithPair);
    EXPECT_EQ(RanksText(current.Cards()), "4 4 4 5 5");

    auto junk = HandFrom("9 8");
    EXPECT_EQ(ClassifyPlay(junk, false, current), PlayType::Invalid);
    EXPECT_EQ(current.type, PlayType::Invalid);
    EXPECT_EQ(RanksText(current.Cards()), "4 4 4 5 5");
}

TEST(ShapePredicates, StayInsideTheirCardsForAnyLength)
{
    // The predicates are public: short, odd or oversized inputs answer false, never read past.
    const auto odd = HandFrom("5 5 4 4 3");
    EXPECT_FALSE(IsPairRun(odd));
    EXPECT_FALSE(IsPairRun(HandFrom("5 5 4 4")));
    EXPECT_FALSE(IsTripleRun(HandFrom("5 5 5")));
    EXPECT_FALSE(IsTripleRun(HandFrom("5 5 5 4 4")));
    // An empty span has no two ranks that differ, so AllSameRank answers true.
    EXPECT_TRUE(AllSameRank(HandFrom("")));
    EXPECT_FALSE(PairsAreConsecutive(HandFrom("5 5 5 4 4"), false));
    bool marker = false;
    auto nine = HandFrom("5 5 5 4 4 4 3 3 3");
    EXPECT_FALSE(IsTripleRunWithPairs(nine, false, marker));
    // Thirty-five cards is more than any play can hold. The predicate must refuse it and leave the
    // marker false.
    std::vector<CardCode> big(35, MakeCard(5, 8));
    EXPECT_FALSE(IsTripleRunWithPairs(big, false, marker));
    EXPECT_FALSE(marker);
}

} // namespace
} // namespace qfpy::rules
