// The card controls of the hands: raising and collecting the own cards, removing a play, and
// the arrangements of every position at both scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "card_literals.h"
#include "table_fixture.h"

namespace qfpy::table {
namespace {

using rules::testing::CardsFrom;
using rules::testing::CardsText;
using testing::kSmallScale;
using testing::TableFixture;

std::vector<rules::CardCode> Held(const TableFixture& f, int p)
{
    const auto hand = f.state.PlayerRecords[static_cast<std::size_t>(p)].Hand();
    return {hand.begin(), hand.end()};
}

std::vector<int> Lefts(const TableFixture& f, int p, int n)
{
    std::vector<int> lefts;
    for (int i = 0; i < n; ++i)
        lefts.push_back(f.hands.SlotControl(p, i)->Left());
    return lefts;
}

// Stacking position of a control among the table's controls (higher is nearer the front).
int Depth(const TableFixture& f, const ui::Control& c)
{
    const auto& children = f.main.form.Children(&f.main.Pic1);
    return static_cast<int>(std::find(children.begin(), children.end(), &c) - children.begin());
}

TEST(ArrangeHand, OwnHandIsSortedFacedAndFannedOnItsAnchor)
{
    const struct {
        const char* name;
        double scale;
        const char* dealt;
        const char* sorted;
        std::vector<int> lefts;
    } cases[] = {
        // Anchor 500, u = (0.11 x 5 + 0.39) x 90 = 84.6, step 0.22 x 90 = 19.8.
        {"five cards", 1.0, "3D 2S BJ AH 3S", "BJ 2S AH 3S 3D", {415, 435, 455, 475, 495}},
        // Anchor 391, cards 70 wide, and 50 units further right on a small table:
        // 391 - 84.6 x 0.78125 + 50 x 0.78125 = 363.97, step 0.22 x 70 x 0.78125 = 12.03.
        {"five cards, small table", kSmallScale, "3D 2S BJ AH 3S", "BJ 2S AH 3S 3D", {364, 376, 388, 400, 412}},
        {"one card", 1.0, "7H", "7H", {455}},
        {"same rank keeps suit order", 1.0, "9D 9S 9C 9H SJ", "SJ 9S 9H 9C 9D", {415, 435, 455, 475, 495}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableFixture f(c.scale);
        const auto dealt = CardsFrom(c.dealt);
        f.Deal(0, dealt);
        const int n = static_cast<int>(dealt.size());
        f.hands.ArrangeHand(0, n);
        EXPECT_EQ(CardsText(Held(f, 0)), c.sorted);
        EXPECT_EQ(Lefts(f, 0, n), c.lefts);
        for (int i = 0; i < n; ++i) {
            const ui::ImageControl& card = *f.main.cardImage[0][static_cast<std::size_t>(i)];
            // Each slot keeps its control; the control shows the slot's new card.
            EXPECT_EQ(f.layout.places.positions[0].CardSlot[static_cast<std::size_t>(i)], i);
            EXPECT_EQ(card.GetPicture().ResourceId(),
                f.tables.CardFaceRes[static_cast<std::size_t>(rules::CardFaceIndex(Held(f, 0)[i]))]);
            EXPECT_TRUE(card.Visible());
            EXPECT_EQ(card.Top(), f.layout.places.RestingTop);
            if (i > 0) {
                EXPECT_GT(Depth(f, card), Depth(f, *f.main.cardImage[0][static_cast<std::size_t>(i - 1)]));
            }
        }
        // The location strip and the phrase tabs stay in front of the cards, also of one shown
        // afterwards by itself (as the deal shows them one by one).
        EXPECT_GT(Depth(f, f.main.imgword2), Depth(f, *f.main.cardImage[0][static_cast<std::size_t>(n - 1)]));
        f.hands.ShowCard(0, n - 1, true);
        f.hands.ShowSlot(0, 0);
        const ui::Control* strips[] = {&f.main.imgword1, &f.main.imgword2, &f.main.imgLocation, &f.main.Location};
        for (const ui::Control* strip : strips) {
            EXPECT_GT(Depth(f, *strip), Depth(f, *f.main.cardImage[0][static_cast<std::size_t>(n - 1)]));
            EXPECT_GT(Depth(f, *strip), Depth(f, *f.main.cardImage[0][0]));
        }
    }
}

TEST(ArrangeHand, AFullHandSpansTheTable)
{
    TableFixture f(1.0);
    std::string text;
    for (int i = 0; i < 25; ++i)
        text += std::string(i % 2 ? "5H " : "KS ");
    f.Deal(0, CardsFrom(text));
    f.hands.ArrangeHand(0, 25);
    // u = (2.75 + 0.39) x 90 = 282.6: first at 217.4, last 24 x 19.8 further.
    EXPECT_EQ(f.main.cardImage[0][0]->Left(), 217);
    EXPECT_EQ(f.main.cardImage[0][24]->Left(), 693);
    EXPECT_EQ(CardsText(Held(f, 0)).substr(0, 6), "KS KS ");
}

TEST(ArrangeHand, FaceUpRowsOfTheOtherPositions)
{
    const struct {
        const char* name;
        int position;
        int n;
        bool settlement;
        int anchorXAfter;
        ui::Rect first;
        int second; // left of the second card
    } cases[] = {
        // 170 - 361.8 < 0: the anchor moves to 361.8 rounded so the row starts at the edge.
        {"left, 33 cards", 1, 33, false, 362, {0, 300, 80, 108}, 18},
        {"left, 5 cards", 1, 5, false, 170, {85, 300, 80, 108}, 103},
        // 100 further right; 54 lower while the settlement is up.
        {"right, settlement", 3, 5, true, 550, {565, 354, 80, 108}, 583},
        {"right", 3, 5, false, 550, {565, 300, 80, 108}, 583},
        // Centred on x = 500, 105 above the anchor.
        {"top", 2, 5, false, 300, {415, 90, 80, 108}, 433},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableFixture f(1.0);
        std::vector<rules::CardCode> cards;
        for (int i = 0; i < c.n; ++i)
            cards.push_back(rules::MakeCard(3 + i % 13, 1 << (i % 4), i));
        f.Deal(c.position, cards);
        f.state.SettlementShown = c.settlement;
        // As a control stands that no play has put down yet, or that a shown hand's rows left.
        for (ui::ImageControl* card : f.main.cardImage[static_cast<std::size_t>(c.position)])
            card->SetStretch(false);
        f.hands.ArrangeHand(c.position, c.n);
        EXPECT_EQ(f.layout.places.positions[static_cast<std::size_t>(c.position)].anchorX, c.anchorXAfter);
        const ui::Control& first = *f.hands.SlotControl(c.position, 0);
        EXPECT_EQ((ui::Rect{first.Left(), first.Top(), first.Width(), first.Height()}), c.first);
        EXPECT_EQ(f.hands.SlotControl(c.position, 1)->Left(), c.second);
        const auto held = Held(f, c.position);
        EXPECT_TRUE(std::is_sorted(held.begin(), held.end(), [](rules::CardCode a, rules::CardCode b) {
            return rules::Rank(a) != rules::Rank(b) ? rules::Rank(a) > rules::Rank(b)
                                                    : rules::SuitBit(a) > rules::SuitBit(b);
        }));
        EXPECT_TRUE(first.Visible());
        EXPECT_EQ(first.GetPicture().ResourceId(), rules::CardFaceIndex(held[0]));
        // Every card of the row fits its full face to its box.
        for (int i = 0; i < c.n; ++i)
            EXPECT_TRUE(f.hands.SlotControl(c.position, i)->Stretch()) << "slot " << i;
    }
}

TEST(ArrangeSideHand, MiniatureFacesInHandOrderWhereTheCardsLie)
{
    TableFixture f(kSmallScale);
    f.Deal(3, CardsFrom("4C AS BJ"));
    f.hands.SlotControl(3, 1)->Move(300, 200);
    f.hands.ArrangeSideHand(3, 3);
    EXPECT_EQ(CardsText(Held(f, 3)), "BJ AS 4C");
    // Miniatures by the face index at both scales: ace of spades 662.
    EXPECT_EQ(f.hands.SlotControl(3, 1)->GetPicture().ResourceId(), 662);
    EXPECT_EQ(f.hands.SlotControl(3, 0)->GetPicture().ResourceId(), 617);
    EXPECT_EQ(f.hands.SlotControl(3, 1)->Left(), 300);
    EXPECT_TRUE(f.hands.SlotControl(3, 2)->Visible());
    EXPECT_GT(Depth(f, *f.hands.SlotControl(3, 2)), Depth(f, *f.hands.SlotControl(3, 0)));
}

TEST(SpaceSideHand, SidePlayersGetRowsOfElevenTheTopPlayerKeepsItsPlaces)
{
    const struct {
        int position;
        double scale;
        int slot;
        int left;
        int top;
    } cases[] = {
        {1, 1.0, 0, 20, 90},
        {1, 1.0, 10, 170, 90},
        {1, 1.0, 11, 20, 118},
        {3, 1.0, 12, 835, 118},
        // L = 820 x 0.78125 = 640.6 -> 641, row 1 at (90 + 28) x 0.78125 = 92.2 -> 92.
        {3, kSmallScale, 12, 653, 92},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " slot " + std::to_string(c.slot));
        TableFixture f(c.scale);
        f.Deal(c.position, CardsFrom("AS KS QS JS 10S 9S 8S 7S 6S 5S 4S 3S 3H"));
        f.hands.ArrangeHand(c.position, 13);
        for (int i = 0; i < 13; ++i)
            f.hands.SlotControl(c.position, i)->SetStretch(true);
        const int widthBefore = f.hands.SlotControl(c.position, c.slot)->Width();
        f.hands.SpaceSideHand(c.position, 13);
        const ui::ImageControl& card = *f.hands.SlotControl(c.position, c.slot);
        EXPECT_EQ(card.Left(), c.left);
        EXPECT_EQ(card.Top(), c.top);
        EXPECT_EQ(card.Width(), widthBefore);
        EXPECT_FALSE(card.Stretch());
        EXPECT_TRUE(card.Visible());
    }

    TableFixture f(1.0);
    f.Deal(2, CardsFrom("AS KS QS"));
    f.hands.ArrangeHand(2, 3);
    const int left = f.hands.SlotControl(2, 2)->Left();
    f.hands.SlotControl(2, 2)->SetStretch(true);
    f.hands.SpaceSideHand(2, 3);
    EXPECT_EQ(f.hands.SlotControl(2, 2)->Left(), left);
    // Its full faces stay fitted to the boxes, not cut at their edges.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(f.hands.SlotControl(2, i)->Stretch()) << i;
}

TEST(Selection, RaisedCardsAreCollectedAndRemovedWithTheirControls)
{
    for (const double scale : {1.0, kSmallScale}) {
        SCOPED_TRACE(scale);
        TableFixture f(scale);
        f.Deal(0, CardsFrom("3D 2S BJ AH 3S"));
        f.hands.ArrangeHand(0, 5); // BJ 2S AH 3S 3D in controls 0..4
        EXPECT_EQ(f.hands.CollectSelection().n, 0);

        auto& cards = f.main.cardImage[0];
        f.hands.RaiseCard(*cards[0]);
        f.hands.RaiseCard(*cards[1]);
        // A fifth of the card's height: 120 / 5 = 24, or 94 / 5 = 18.8 on a small table.
        EXPECT_EQ(cards[1]->Top(), scale == 1.0 ? 541 : 422);
        EXPECT_EQ(cards[1]->Left(), scale == 1.0 ? 435 : 376);
        f.hands.RaiseCard(*cards[3]);
        f.hands.LowerCard(*cards[3]);
        EXPECT_EQ(cards[3]->Top(), f.layout.places.RestingTop);

        const Selection selection = f.hands.CollectSelection();
        ASSERT_EQ(selection.n, 2);
        EXPECT_EQ(CardsText(std::span(selection.codes).first(2)), "BJ 2S");
        EXPECT_EQ(selection.cardSlots[0], 0);
        EXPECT_EQ(selection.cardSlots[1], 1);

        f.hands.RemovePlayedCards();
        EXPECT_EQ(CardsText(Held(f, 0)), "AH 3S 3D");
        const auto& slots = f.layout.places.positions[0].CardSlot;
        EXPECT_EQ((std::vector<int>{slots[0], slots[1], slots[2]}), (std::vector<int>{2, 3, 4}));

        // The three left close up around the anchor: u = (0.33 + 0.39) x 90 = 64.8.
        f.hands.LayOutLocalHand();
        EXPECT_EQ(Lefts(f, 0, 3), scale == 1.0 ? (std::vector<int>{435, 455, 475}) : (std::vector<int>{340, 352, 364}));
    }
}

TEST(Selection, RemovingRaisedCardsThatFollowEachOtherAndTheLast)
{
    TableFixture f(1.0);
    f.Deal(0, CardsFrom("9S 8S 7S 6S 5S 4S"));
    for (int slot : {1, 2, 5})
        f.hands.RaiseCard(*f.main.cardImage[0][static_cast<std::size_t>(slot)]);
    f.hands.RemovePlayedCards();
    EXPECT_EQ(CardsText(Held(f, 0)), "9S 6S 5S");
    const auto& slots = f.layout.places.positions[0].CardSlot;
    EXPECT_EQ((std::vector<int>{slots[0], slots[1], slots[2]}), (std::vector<int>{0, 3, 4}));
}

TEST(Selection, AWholeLandlordHandCanBeRaised)
{
    TableFixture f(1.0);
    std::vector<rules::CardCode> hand;
    for (int i = 0; i < rules::kMaxHandCards; ++i)
        hand.push_back(rules::MakeCard(3 + i % 12, 8, i));
    f.Deal(0, hand);
    for (ui::ImageControl* card : f.main.cardImage[0])
        f.hands.RaiseCard(*card);
    EXPECT_EQ(f.hands.CollectSelection().n, rules::kMaxHandCards);
    f.hands.RemovePlayedCards();
    EXPECT_EQ(f.state.PlayerRecords[0].count, 0);
}

TEST(CardFaces, FacesByTheTablesAndCardsWithoutAFaceGoBackToTheHall)
{
    TableFixture small(kSmallScale);
    EXPECT_TRUE(small.hands.LoadCardFace(0, 4, 62));
    EXPECT_EQ(small.main.cardImage[0][4]->GetPicture().ResourceId(), 340);
    EXPECT_TRUE(small.hands.LoadSmallCardFace(2, 4, 15));
    EXPECT_EQ(small.main.cardImage[2][4]->GetPicture().ResourceId(), 615);
    EXPECT_TRUE(small.neighbours.calls.empty());

    const struct {
        const char* name;
        int faceIndex;
    } bad[] = {
        {"rank 2 of the lowest row", 2},
        // A joker with a suit field of 4 lands in row 2.
        {"joker of the wrong suit", rules::CardFaceIndex(rules::MakeCard(rules::kRankBigJoker, 4))},
        // Passes the index test but lies beyond the 64 pictures.
        {"beyond the picture tables", 70},
        {"negative", -1},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        TableFixture f(1.0);
        f.main.cardImage[1][5]->SetPicture(ui::Picture::FromResource(33));
        EXPECT_FALSE(f.hands.LoadCardFace(1, 5, c.faceIndex));
        EXPECT_EQ(f.neighbours.calls, (std::vector<std::string>{"back to hall"}));
        f.neighbours.calls.clear();
        EXPECT_FALSE(f.hands.LoadSmallCardFace(1, 5, c.faceIndex));
        EXPECT_EQ(f.neighbours.calls,
            (std::vector<std::string>{
                "box 接受牌错误，牌不存在 资源号：" + std::to_string(c.faceIndex) + "图片数组下标:5", "back to hall"}));
        EXPECT_EQ(f.main.cardImage[1][5]->GetPicture().ResourceId(), 33);
    }
}

} // namespace
} // namespace qfpy::table
