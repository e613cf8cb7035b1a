/*
 * Tests BeatsLastPlay, MayPlay and LastPlayRecord. Play classifies a notation string, so both
 * sides reach the comparison in key order with their types, as they do at the table. Each row of
 * the main table is checked twice: directly through BeatsLastPlay, and through MayPlay with a
 * fresh LastPlayRecord, so the two paths must agree. Other tests cover leading, the form and
 * capacity of the stored record, and selections or last plays that are empty, oversized or out of
 * range.
 */
#include <gtest/gtest.h>

#include "card_literals.h"
#include "rules/compare.h"

namespace qfpy::rules {
namespace {

using testing::HandFrom;

// A play as the table knows it: classified, in key order.
struct Classified {
    std::vector<CardCode> cards;
    PlayType type;
};

// Invalid is only a placeholder. ClassifyPlay both sets the type and reorders play.cards, so the
// type and the order come from the same call.
Classified Play(const char* text)
{
    Classified play{HandFrom(text), PlayType::Invalid};
    play.type = ClassifyPlay(play.cards, false);
    return play;
}

// The same type compares only the key rank, and runs must be the same length. Any bomb beats any
// play that is not a bomb. A bigger bomb wins whatever its rank, so five threes beat four twos,
// and the joker bomb beats eight of a rank. An airplane with a pair run beats one with pairs apart
// by a higher key, but not the other way round, not on an equal key, and not against a longer
// play.
TEST(BeatsLastPlay, SameShapeByKeyRankOnlyBombsCrossShapes)
{
    const struct {
        const char* name;
        const char* sel;
        const char* last;
        bool want;
    } cases[] = {
        {"equal pairs", "5H 5D", "5S 5C", false},
        {"suits never matter", "5S", "5D", false},
        {"higher single", "6D", "5S", true},
        {"big jokers on twos", "BJ BJ", "2 2", true},
        {"pair run one step up", "6 6 5 5 4 4", "5 5 4 4 3 3", true},
        {"longer pair run", "7 7 6 6 5 5 4 4", "5 5 4 4 3 3", false},
        {"shorter triple run with a higher top", "A A A K K K", "5 5 5 4 4 4 3 3 3", false},
        {"triple on a pair", "3 3 3", "2 2", false},
        {"triple with pair by its triple", "6 6 6 3 3", "5 5 5 A A", true},
        {"four-card bomb on a twelve-card triple run", "3 3 3 3", "K K K Q Q Q J J J 10 10 10", true},
        {"bomb on a single", "3 3 3 3", "BJ", true},
        {"four twos on five threes", "2 2 2 2", "3 3 3 3 3", false},
        {"five threes on four twos", "3 3 3 3 3", "2 2 2 2", true},
        {"bomb of the same size, higher", "9 9 9 9", "8 8 8 8", true},
        {"bomb of the same size, equal", "8S 8H 8D 8C", "8S 8H 8D 8C", false},
        {"four jokers on eight of a rank", "BJ BJ SJ SJ", "A A A A A A A A", true},
        {"eight of a rank on the four jokers", "A A A A A A A A", "BJ BJ SJ SJ", false},
        {"a run of pairs (8) on pairs apart (7)", "9 9 9 8 8 8 4 4 3 3", "8 8 8 7 7 7 6 6 3 3", true},
        {"pairs apart (7) on a run of pairs (8)", "9 9 9 8 8 8 6 6 3 3", "8 8 8 7 7 7 4 4 3 3", false},
        {"8 on 7 with an equal key", "8 8 8 7 7 7 4 4 3 3", "8 8 8 7 7 7 6 6 3 3", false},
        {"8 on a longer 7", "9 9 9 8 8 8 4 4 3 3", "K K K Q Q Q J J J 9 9 7 7 5 5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Classified sel = Play(c.sel);
        const Classified last = Play(c.last);
        // A row that fails to classify would test nothing, so the row stops here.
        ASSERT_NE(sel.type, PlayType::Invalid);
        ASSERT_NE(last.type, PlayType::Invalid);
        EXPECT_EQ(BeatsLastPlay(sel.cards, sel.type, last.cards, last.type), c.want);

        // The record is new for each row, so no earlier row's last play can leak in.
        LastPlayRecord record;
        record.Record(last.type, last.cards);
        EXPECT_EQ(MayPlay(sel.cards, sel.type, record), c.want);
    }
}

// An empty record means leading: any valid selection may be played, and an Invalid type never may.
// After Record, a two bars a triple with pair, and SetLead opens the table again.
TEST(MayPlay, AnyValidSelectionLeads)
{
    LastPlayRecord lead;
    const Classified three = Play("3");
    EXPECT_TRUE(MayPlay(three.cards, three.type, lead));
    EXPECT_FALSE(MayPlay(three.cards, PlayType::Invalid, lead));

    CurrentPlay current;
    auto cards = HandFrom("5 5 4 4 4");
    ClassifyPlay(cards, false, current);
    EXPECT_TRUE(MayPlay(current, lead));
    lead.Record(PlayType::Single, HandFrom("2"));
    EXPECT_FALSE(MayPlay(current, lead));
    lead.SetLead();
    EXPECT_TRUE(MayPlay(current, lead));
}

// Each stored card is rank * 256 + suit bit, and the ids are dropped. For 5H#40 that is 5*256 + 4
// = 1284. Forty cards are cut to kMaxPlayCards.
TEST(LastPlayRecord, KeepsRankAndSuitOnly)
{
    LastPlayRecord record;
    record.Record(PlayType::Pair, testing::CardsFrom("5H#40 5D#93"));
    ASSERT_EQ(record.LastPlayCount, 2);
    EXPECT_EQ(record.LastPlayCards[0], 5u * 256 + 4);
    EXPECT_EQ(record.LastPlayCards[1], 5u * 256 + 1);

    std::vector<CardCode> tooMany(40, MakeCard(7, 8));
    record.Record(PlayType::Bomb8, tooMany);
    EXPECT_EQ(record.LastPlayCount, kMaxPlayCards);
}

// An empty or oversized selection, an empty last play, and a type outside the enum all answer
// false.
TEST(BeatsLastPlay, RefusesWhatHasNoCardsOrNoType)
{
    const auto bomb = HandFrom("9 9 9 9");
    const auto single = HandFrom("3");
    const std::vector<CardCode> none;
    const std::vector<CardCode> oversized(34, MakeCard(9, 8));
    EXPECT_FALSE(BeatsLastPlay(none, PlayType::Bomb4, single, PlayType::Single));
    EXPECT_FALSE(BeatsLastPlay(oversized, PlayType::Bomb8, single, PlayType::Single));
    EXPECT_FALSE(BeatsLastPlay(single, PlayType::Single, none, PlayType::Single));
    EXPECT_FALSE(BeatsLastPlay(bomb, PlayType::Invalid, single, PlayType::Single));
    EXPECT_FALSE(BeatsLastPlay(bomb, static_cast<PlayType>(200), single, PlayType::Single));
    EXPECT_FALSE(BeatsLastPlay(bomb, PlayType::Bomb4, single, static_cast<PlayType>(99)));
    // A bomb against a play that is not a bomb wins on type alone, so even an empty last play is
    // enough.
    EXPECT_TRUE(BeatsLastPlay(bomb, PlayType::Bomb4, none, PlayType::Single)); // no key is read
}

} // namespace
} // namespace qfpy::rules
