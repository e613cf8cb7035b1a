// The computer player on situations written out as cards: what it must and must not do, and
// over many random deals, that it never proposes a play the rules refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "card_literals.h"
#include "rules/compare.h"
#include "rules/hand.h"
#include "strategy/strategy.h"

namespace qfpy::strategy {
namespace {

using rules::CardCode;
using rules::PlayType;
using rules::testing::CardsFrom;
using rules::testing::HandFrom;
using rules::testing::RanksText;

// Both strategy kinds, for tests that must hold whichever kind is playing.
constexpr Kind kKinds[] = {Kind::New, Kind::Old};

// A situation from literals: `last` empty means a lead. Seats in turn order from the player.
struct Scene {
    std::vector<CardCode> hand;
    std::vector<CardCode> last;
    Situation s;

    // landlord and lastPlayer are seat indices, with seat 0 as the player. lastPlayer is used only
    // when lastText is non-empty, so leads pass -1. Only cardsLeft[0] is set here; tests that need
    // the other seats' counts set them afterwards.
    Scene(const char* handText, const char* lastText, int landlord, int lastPlayer)
        : hand(HandFrom(handText))
        , last(CardsFrom(lastText))
    {
        s.hand = hand;
        s.landlord = landlord;
        s.cardsLeft[0] = static_cast<int>(hand.size());
        if (!last.empty()) {
            rules::SortHand(last);
            s.leading = false;
            // The last play is sorted before it is classified, as ExpectLegal does with a
            // decision's cards. Here ClassifyPlay gets false as its second argument, while
            // ExpectLegal passes HoldsJokerBomb of the hand.
            s.lastType = rules::ClassifyPlay(last, false);
            s.lastCards = last;
            s.lastPlayer = lastPlayer;
        }
    }
};

// The decision is one the table accepts from this hand.
void ExpectLegal(const Situation& s, const Decision& d)
{
    // A pass is legal only when following, never on a lead.
    if (d.pass) {
        EXPECT_FALSE(s.leading) << "a pass on a lead";
        return;
    }
    // Each proposed card is struck from a copy of the hand, so a card played twice, or one not
    // held, fails the ASSERT.
    std::vector<CardCode> left(s.hand.begin(), s.hand.end());
    for (CardCode c : d.Cards()) {
        const auto it = std::find(left.begin(), left.end(), c);
        ASSERT_NE(it, left.end()) << "a card not held: " << rules::testing::CardText(c);
        left.erase(it);
    }
    std::vector<CardCode> cards(d.Cards().begin(), d.Cards().end());
    rules::SortHand(cards);
    // The type the decision claims must match what the rules classify from its sorted cards, given
    // whether the hand holds the joker bomb.
    EXPECT_EQ(rules::ClassifyPlay(cards, rules::HoldsJokerBomb(s.hand)), d.type) << RanksText(d.Cards());
    // On a follow, the play must also beat the last play.
    if (!s.leading) {
        EXPECT_TRUE(rules::BeatsLastPlay(cards, d.type, s.lastCards, s.lastType)) << RanksText(d.Cards());
    }
}

TEST(ChoosePlay, GoesOutWhenOnePlayEndsTheHand)
{
    const struct {
        const char* name;
        const char* hand;
        const char* last;
        int landlord;
        int lastPlayer;
    } cases[] = {
        {"lead: an airplane with its wings", "9 9 9 8 8 8 4 4 3 3", "", 0, -1},
        {"lead: a pair run", "7 7 6 6 5 5", "", 1, -1},
        {"lead: a bomb", "5 5 5 5 5", "", 0, -1},
        {"follow: a higher pair on an opponent", "K K", "Q Q", 0, 2},
        {"follow: a bomb on a triple with a pair", "3 3 3 3", "A A A 4 4", 2, 2},
        {"follow: out over a partner too", "2 2 2 9 9", "K K K 5 5", 3, 1},
        {"follow: the four jokers", "BJ BJ SJ SJ", "2 2 2 2 2 2 2 2", 0, 1},
    };
    // Each hand can end in one play, so the decision must be legal, must not be a pass, and must
    // use every card (d.count equals the hand size). In the partner case the landlord is seat 3
    // and seat 1 played last, so both seats 0 and 1 are farmers: going out still comes before
    // leaving a partner's play standing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(c.hand, c.last, c.landlord, c.lastPlayer);
        const Decision d = ChoosePlay(Kind::New, scene.s);
        ExpectLegal(scene.s, d);
        EXPECT_FALSE(d.pass);
        EXPECT_EQ(d.count, scene.hand.size());
    }
}

TEST(ChoosePlay, LeavesAWinningPartnersPlayStanding)
{
    const struct {
        const char* name;
        const char* hand;
        const char* last;
        int landlord;
        int lastPlayer;
    } cases[] = {
        {"a low single of the partner after me", "A K 10 9 6 5 4", "3", 2, 3},
        {"the partner's pair, the landlord next", "2 2 J J 7 7 4", "9 9", 1, 2},
        {"a bomb in hand stays there", "8 8 8 8 8 Q J 6 5 4", "A A A K K", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(c.hand, c.last, c.landlord, c.lastPlayer);
        // Guards each case's seats: the last player must be seat 0's partner, so the pass is the
        // rule actually under test.
        ASSERT_TRUE(scene.s.IsPartner(c.lastPlayer));
        EXPECT_TRUE(ChoosePlay(Kind::New, scene.s).pass);
    }
}

TEST(ChoosePlay, FeedsAPartnerAboutToGoOut)
{
    // A farmer leads; the partner who plays next holds one card: the lowest single goes.
    Scene scene("A A K 9 9 9 7 6 6 4", "", 3, -1);
    // cardsLeft is indexed by seat. Seat 1 plays next and is a partner, since the landlord is seat
    // 3, and it holds one card.
    scene.s.cardsLeft = {10, 1, 12, 20};
    const Decision d = ChoosePlay(Kind::New, scene.s);
    ExpectLegal(scene.s, d);
    EXPECT_EQ(RanksText(d.Cards()), "4");
}

TEST(ChoosePlay, KeepsTheShapeAnOpponentWaitsFor)
{
    // The landlord next holds one card: no low single is led while something else can go.
    Scene scene("K K 9 5", "", 1, -1);
    // Seat 1 is the landlord and holds one card, so a low single could let it out; the pair of
    // kings is led instead.
    scene.s.cardsLeft = {4, 1, 12, 20};
    const Decision d = ChoosePlay(Kind::New, scene.s);
    ExpectLegal(scene.s, d);
    EXPECT_EQ(RanksText(d.Cards()), "K K");
}

TEST(ChoosePlay, StopsAnOpponentCloseToOutWithABomb)
{
    // Seat 0 is the landlord. Seat 1, an opponent, has just played 2 2 and has two cards left, so
    // the four 7s must go as a bomb.
    Scene scene("7 7 7 7 9 8 6 5 4 3", "2 2", 0, 1);
    scene.s.cardsLeft = {10, 2, 20, 20};
    const Decision d = ChoosePlay(Kind::New, scene.s);
    ExpectLegal(scene.s, d);
    EXPECT_EQ(d.type, PlayType::Bomb4);
}

TEST(ChoosePlay, NeverLetsAJokerGoAloneWhileTheFourAreKept)
{
    // Legality is the whole check here. With all four jokers held, ExpectLegal classifies each
    // decision knowing the hand holds the joker bomb. This is tested both on a lead under
    // pressure, with every other seat on one card, and on a follow over a single 2.
    Scene lead("BJ BJ SJ SJ 9", "", 0, -1);
    lead.s.cardsLeft = {5, 1, 1, 1};
    for (Kind kind : kKinds) {
        const Decision d = ChoosePlay(kind, lead.s);
        ExpectLegal(lead.s, d);
    }
    Scene follow("BJ BJ SJ SJ 9", "2", 0, 1);
    for (Kind kind : kKinds)
        ExpectLegal(follow.s, ChoosePlay(kind, follow.s));
}

// Two decks with ids 0..107, as the server deals them.
std::vector<CardCode> Deck()
{
    std::vector<CardCode> deck;
    int id = 0;
    // Each copy holds every rank from kLowestRank to kRankTwo in the four suit bits 1, 2, 4 and 8,
    // then the small and big joker with suit 0. Ids run on across both copies, 0..107.
    for (int copy = 0; copy < 2; ++copy) {
        for (int rank = rules::kLowestRank; rank <= rules::kRankTwo; ++rank) {
            for (int suit = 1; suit <= 8; suit *= 2)
                deck.push_back(rules::MakeCard(rank, suit, id++));
        }
        deck.push_back(rules::MakeCard(rules::kRankSmallJoker, 0, id++));
        deck.push_back(rules::MakeCard(rules::kRankBigJoker, 0, id++));
    }
    return deck;
}

TEST(ChoosePlay, NeverProposesAPlayTheRulesRefuse)
{
    constexpr int kDeals = 1500;
    // A fixed seed makes every deal reproducible; the trace names the deal to rerun.
    std::mt19937 random(19);
    const std::vector<CardCode> deck = Deck();
    for (int deal = 0; deal < kDeals; ++deal) {
        std::vector<CardCode> cards = deck;
        std::shuffle(cards.begin(), cards.end(), random);
        // A hand of 1..33 cards and a last play chosen by a strategy from another hand.
        const std::size_t size = 1 + random() % rules::kMaxHandCards;
        std::vector<CardCode> hand(cards.begin(), cards.begin() + static_cast<long>(size));
        // The other hand is drawn from position 40 on, past the largest possible player hand, so
        // the two never share a card; its size is 1..33.
        std::vector<CardCode> other(cards.begin() + 40, cards.begin() + 40 + 1 + static_cast<long>(random() % 33));
        rules::SortHand(hand);
        rules::SortHand(other);
        Situation lead;
        lead.hand = other;
        lead.landlord = static_cast<int>(random() % 4);
        // The Old kind leads for the other hand, and a lead may not pass, so its play becomes the
        // last play that the tested hand must answer.
        const Decision opening = ChoosePlay(Kind::Old, lead);
        ASSERT_FALSE(opening.pass);
        for (Kind kind : kKinds) {
            SCOPED_TRACE(::testing::Message() << "deal " << deal << ", " << KindName(kind) << ", hand "
                                              << RanksText(hand) << ", last " << RanksText(opening.Cards()));
            Situation s;
            s.hand = hand;
            s.landlord = static_cast<int>(random() % 4);
            // Seat 0 gets the hand's true size; the other seats get random counts of 1..33, so the
            // strategy meets varied pressure.
            for (int seat = 0; seat < kSeats; ++seat)
                s.cardsLeft[static_cast<std::size_t>(seat)]
                    = seat == 0 ? static_cast<int>(size) : 1 + static_cast<int>(random() % 33);
            ExpectLegal(s, ChoosePlay(kind, s));
            // The same situation is checked first as a lead, then as a follow of the opening play
            // from a random other seat, 1..3.
            s.leading = false;
            s.lastType = opening.type;
            s.lastCards = opening.Cards();
            s.lastPlayer = 1 + static_cast<int>(random() % 3);
            ExpectLegal(s, ChoosePlay(kind, s));
        }
    }
}

TEST(Kinds, NamesRoundTrip)
{
    // Each kind's name maps back to that kind, and an unknown name gives an empty optional.
    for (Kind kind : kKinds)
        EXPECT_EQ(KindFromName(KindName(kind)), kind);
    EXPECT_FALSE(KindFromName("best").has_value());
}

TEST(ChooseBid, RaisesOrPasses)
{
    const auto strong = HandFrom("BJ BJ SJ 2 2 2 A A A K K K Q Q J J 10 10 9 9 8 8 7 7 3");
    const auto weak = HandFrom("K Q J 10 9 9 8 7 7 6 6 5 5 5 4 4 4 3 3 3 10 9 8 6 4");
    for (Kind kind : kKinds) {
        SCOPED_TRACE(KindName(kind));
        for (int standing : {0, 10, 20, 30}) {
            const int bid = ChooseBid(kind, strong, standing);
            // Bids come in tens up to 30: a bid is either 0 (a pass) or a raise above the standing
            // bid. At 30 nothing higher exists, so only 0 can pass this check.
            EXPECT_TRUE(bid == 0 || (bid > standing && bid % 10 == 0 && bid <= 30)) << bid;
        }
        EXPECT_EQ(ChooseBid(kind, weak, 0), 0);
    }
    // The New kind bids the maximum on the strong hand and passes once 30 stands.
    EXPECT_EQ(ChooseBid(Kind::New, strong, 0), 30);
    EXPECT_EQ(ChooseBid(Kind::New, strong, 30), 0);
    EXPECT_GT(LandlordWinChance(strong), LandlordWinChance(weak));
}

} // namespace
} // namespace qfpy::strategy
