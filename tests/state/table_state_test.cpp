// The table's shared state: hand slots read through the count, the turn clock's steps.
#include <gtest/gtest.h>

#include "card_literals.h"
#include "rules/hand.h"
#include "state/table_state.h"

namespace qfpy::state {
namespace {

using rules::testing::CardsFrom;
using rules::testing::CardsText;

TEST(PlayerRecord, TheHandIsTheHeldSlotsWhateverTheCount)
{
    PlayerRecord record;
    const auto cards = CardsFrom("3D 2H BJ AS 3S KH");
    std::copy(cards.begin(), cards.end(), record.cards.begin());
    record.count = 5; // KH past the count: a stale slot
    rules::SortHand(record.Hand());
    EXPECT_EQ(CardsText(record.Hand()), "BJ 2H AS 3S 3D");
    EXPECT_EQ(record.cards[5], cards[5]);
    record.count = 1000;
    EXPECT_EQ(record.Hand().size(), 33u);
    record.count = -4;
    EXPECT_TRUE(record.Hand().empty());
}

// A countdown started at 15 counts 14 down to 0 once a second and expires on the next second;
// one that is off, or a table whose session is not active, never steps.
TEST(TurnClock, StepsOnceEveryTwentyTicksAndExpiresAfterZero)
{
    TurnClock clock;
    clock.Countdown = 15;
    clock.SetOn(CountdownKind::Play, true);
    std::vector<int> shown;
    int expiredAtTick = 0;
    for (int tick = 1; tick <= 20 * 17 && expiredAtTick == 0; ++tick) {
        clock.Tick();
        for (CountdownKind kind :
            {CountdownKind::Bid, CountdownKind::ShowChoice, CountdownKind::Play, CountdownKind::Ready}) {
            const CountdownStep step = clock.Step(kind, true);
            if (kind != CountdownKind::Play) {
                EXPECT_EQ(step, CountdownStep::NotDue);
                continue;
            }
            if (step == CountdownStep::Counted)
                shown.push_back(clock.Countdown);
            if (step == CountdownStep::Expired)
                expiredAtTick = tick;
        }
    }
    EXPECT_EQ(shown, (std::vector<int>{14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(expiredAtTick, 20 * 16);

    TurnClock idle;
    idle.Countdown = 3;
    idle.SetOn(CountdownKind::Bid, true);
    for (int tick = 0; tick < 100; ++tick) {
        idle.Tick();
        EXPECT_EQ(idle.Step(CountdownKind::Bid, false), CountdownStep::NotDue);
    }
    EXPECT_EQ(idle.Countdown, 3);
}

} // namespace
} // namespace qfpy::state
