/*
 * Checks the hand planner on hands written as ranks. PlanHand, given the per-rank counts from
 * CountRanks, must split a hand into the fewest plays and say how many of them are bombs, and its
 * Cost must order hands by how well they hold together. EnumeratePlays is checked on a hand
 * holding both the four jokers and a four-card bomb, to see that neither bomb is broken up.
 */
#include <gtest/gtest.h>

#include "card_literals.h"
#include "strategy/planner.h"

namespace qfpy::strategy {
namespace {

using rules::testing::CardsFrom;

TEST(PlanHand, FewestPlays)
{
    // Each case gives a hand, the fewest plays it can be split into, and how many of those plays
    // are bombs. For example, "9 9 9 8 8 8 4 4 3 3" is one airplane with its two pairs as wings,
    // so 1 play and 0 bombs.
    const struct {
        const char* name;
        const char* cards;
        int plays;
        int bombs;
    } cases[] = {
        {"one single", "3", 1, 0},
        {"a triple takes a pair as its wing", "9 9 9 4 4", 1, 0},
        {"two triples in a row fly with two pairs", "9 9 9 8 8 8 4 4 3 3", 1, 0},
        {"three pairs in a row run", "5 5 4 4 3 3", 1, 0},
        {"pairs serve as wings before they run", "K K K Q Q Q 5 5 4 4 3 3", 2, 0},
        {"a bomb stays whole", "7 7 7 7 7 3", 2, 1},
        {"the four jokers are one bomb", "BJ BJ SJ SJ 3", 2, 1},
        {"two jokers of different kinds are two plays", "BJ SJ", 2, 0},
        {"2s are one group", "2 2 2 3 3", 1, 0},
        {"singles stay singles", "A Q 10 8 6 4", 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan plan = PlanHand(CountRanks(CardsFrom(c.cards)));
        EXPECT_EQ(plan.plays, c.plays);
        EXPECT_EQ(plan.bombs, c.bombs);
    }
}

TEST(PlanHand, FewerPlaysCostLess)
{
    // The three hands differ only in how well their ranks connect: consecutive triples fly
    // together, non-consecutive triples stand apart, and the ragged hand is mostly pairs and
    // singles. Cost must rise in that order.
    const Plan flying = PlanHand(CountRanks(CardsFrom("9 9 9 8 8 8 4 4 3 3")));
    const Plan loose = PlanHand(CountRanks(CardsFrom("9 9 9 7 7 7 4 4 3 3")));
    const Plan ragged = PlanHand(CountRanks(CardsFrom("9 9 8 7 7 6 5 4 4 3")));
    EXPECT_LT(flying.Cost(), loose.Cost());
    EXPECT_LT(loose.Cost(), ragged.Cost());
}

TEST(EnumeratePlays, BombsAreNotBrokenAndFourJokersNeverGoAlone)
{
    std::array<RankPlay, 256> plays{};
    // EnumeratePlays fills the array and returns how many entries it wrote.
    const auto n = EnumeratePlays(CountRanks(CardsFrom("BJ BJ SJ SJ 8 8 8 8 3")), true, plays);
    int bombs = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const RankPlay& p = plays[i];
        // Any play that uses a joker must be the joker bomb, so no joker is ever played alone or
        // split off from the four.
        EXPECT_EQ(
            p.take[rules::kRankBigJoker] + p.take[rules::kRankSmallJoker] > 0, p.type == rules::PlayType::JokerBomb);
        if (p.take[8] > 0) {
            EXPECT_EQ(p.type, rules::PlayType::Bomb4);
            ++bombs;
        }
    }
    // Exactly one play touches rank index 8, and it is the whole four-card bomb.
    EXPECT_EQ(bombs, 1);
}

} // namespace
} // namespace qfpy::strategy
