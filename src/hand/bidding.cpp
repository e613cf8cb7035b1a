/*
 * Runs the bidding and show-hand steps of a hand on the table view. OnBidding takes each bidding
 * step in turn: it shows the bubble of whoever acted, then either ends the bidding by fixing the
 * landlord and final bid, or places the clock for the next bidder and, when that is the local
 * seat, arms the bid buttons from the standing bid. OnShowHandChoice offers the show buttons to
 * the named seat, and OnShownHand lays out a shown hand, passing a local one to Deal::DealHand.
 * The click handlers wired in the constructor send the bid and show-choice packets. m_bidder
 * carries who was named to bid from one step to the next, so the steps must arrive in order.
 */
#include "hand/bidding.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

namespace qfpy::hand {

namespace {

using state::CountdownKind;

// Table positions: 0 is the local seat, and 1 to 3 are the other seats.
constexpr int kLocal = 0;
constexpr int kLeftPlayer = 1;
constexpr int kTopPlayer = 2;
constexpr int kRightPlayer = 3;

// Countdowns in seconds; the hide key shortens every one to a second.
constexpr int kBidSeconds = 15;
constexpr int kShowChoiceSeconds = 10;
constexpr int kQuickSeconds = 1;

// Bid values in points by choice (10, 20, 30, no bid).
constexpr std::array<int, state::kBidButtons> kBidPoints{10, 20, 30, 0};
// The highest choice index; BidButtonClick sends a packet only for a choice from 0 to this value.
constexpr int kNoBidChoice = 3;
// The bubbles of positions 1..3 take four entries each of the bubble table.
constexpr int kBubblesPerPosition = 4;

// The bid buttons by standing bid: how many show, and per button the picture entry of the
// bid-button table, the choice it carries and its left (design units).
struct BidButtonRow {
    // Only the first `shown` entries of each array are used.
    int shown;
    std::array<int, state::kBidButtons> picture;
    std::array<int, state::kBidButtons> value;
    std::array<double, state::kBidButtons> left;
};
// Example: after a standing bid of 10, kAfterTen shows three buttons carrying choices 1, 2 and 3
// (20, 30, no bid) at lefts 375, 475 and 575, so 10 can no longer be bid.
constexpr BidButtonRow kNoBidYet{4, {0, 2, 4, 6}, {0, 1, 2, 3}, {350, 440, 530, 610}};
constexpr BidButtonRow kAfterTen{3, {2, 4, 6}, {1, 2, 3}, {375, 475, 575}};
constexpr BidButtonRow kAfterTwenty{2, {4, 6}, {2, 3}, {400, 520}};
// Thresholds for ArmBidButtons. A standing bid above 20 selects no row, so no bid button shows.
constexpr int kTenPoints = 10;
constexpr int kTwentyPoints = 20;

// Show-hand buttons: show, do not show.
constexpr int kShowButtonPicture = 218;
constexpr int kDoNotShowButtonPicture = 184;
constexpr int kShowButton = 0;
constexpr int kDoNotShowButton = 1;

// Landlord mark spots (left, top; design units) at the bidding's end and at a shown hand.
struct Spot {
    double left;
    double top;
};
constexpr std::array<Spot, state::kPositions> kLandlordAtBidEnd{{{100, 580}, {125, 100}, {325, 100}, {775, 100}}};
constexpr std::array<Spot, state::kPositions> kLandlordAtShownHand{{{80, 580}, {125, 230}, {80, 100}, {775, 230}}};

// The landlord's fan after the bidding (positions 1..3), full scale and small.
constexpr int kLandlordFan = 814;
constexpr int kLandlordFanSmall = 818;
// Example: position 2 on the full-size table loads fan 814 + 10 × (2 − 1) = 824.
constexpr int kFanIdStep = 10;

// A shown hand of a side player is first put in a column, the top player's in a row, before it
// is laid out: steps of a 90-unit card.
constexpr double kCardUnits = 90;
// Only the start offset is multiplied by UiScale. Example at scale 1: the side card at i = 5 gets
// top 90 × 0.15 × 5 + 240 = 307.5 before Pixels.
constexpr double kColumnStep = 0.15;
constexpr double kColumnTop = 240;
constexpr double kColumnStepSmall = 0.13;
constexpr double kColumnTopSmall = 150;
constexpr double kRowStep = 0.22;
constexpr double kRowLeft = 150;
constexpr double kRowStepSmall = 0.19;
constexpr double kRowLeftSmall = 125;
// Last card indexes of a hand holding the bottom cards and of a freshly dealt hand.
constexpr int kLastCard = rules::kMaxHandCards - 1;
constexpr int kLastDealtCard = rules::kDealtCards - 1;

// 0 .. 3 for 10, 20, 30 and no bid; nothing for any other value.
std::optional<int> BidChoice(int points)
{
    // A linear search over kBidPoints, so 0 points maps to choice 3 (no bid).
    for (std::size_t c = 0; c < kBidPoints.size(); ++c)
        if (kBidPoints[c] == points)
            return static_cast<int>(c);
    return std::nullopt;
}

template <class T> void HideAndDisable(const std::vector<T*>& controls)
{
    for (T* c : controls) {
        c->SetVisible(false);
        c->SetEnabled(false);
    }
}

} // namespace

// Each handler captures its button's index and this object, so a click calls into this instance
// with the index of the button pressed.
Bidding::Bidding(HandTable& view, HandLink& link, HandSounds& sounds, Deal& deal)
    : m_c(view)
    , m_link(link)
    , m_sounds(sounds)
    , m_deal(deal)
{
    for (std::size_t i = 0; i < m_c.main.btnJiaofen.size(); ++i)
        m_c.main.btnJiaofen[i]->onClick = [this, i](const ui::MouseEvent&) { BidButtonClick(static_cast<int>(i)); };
    for (std::size_t i = 0; i < m_c.main.tanOperation.size(); ++i)
        m_c.main.tanOperation[i]->onClick = [this, i](const ui::MouseEvent&) { ShowChoiceClick(static_cast<int>(i)); };
}

void Bidding::OnBidding(const wire::BiddingView& bidding)
{
    auto& state = m_c.state;
    auto& main = m_c.main;
    // Every step stops the Ready and Bid countdowns and clears the awaited action. The Bid
    // countdown is switched on again below only if the bidding goes on.
    state.clock.SetOn(CountdownKind::Ready, false);
    state.AwaitingMyAction = false;
    state.clock.SetOn(CountdownKind::Bid, false);
    state.clock.Countdown = state.QuickTimeout ? kQuickSeconds : kBidSeconds;

    // BidRound counts the steps. The first step has no earlier action to show, so it only resets
    // m_bidder.
    ++state.BidRound;
    // Only the bubbles of positions 1 to 3 are hidden; the local seat has no bubble.
    for (int p = kLeftPlayer; p < state::kPositions; ++p)
        main.Speak[static_cast<std::size_t>(p)]->SetVisible(false);
    ShowAll(main.tanOperation, false);

    // The player who acted last; when the bidding is over, the landlord.
    const int p = m_c.PositionOf(bidding.PreviousBidder());
    if (state.BidRound == 1)
        m_bidder = -1;
    if (state.BidRound > 1) {
        // The step carries the standing bid after the previous action. If it equals the bid
        // already known, the actor passed. Example: with 10 standing, a step of 10 becomes 0
        // (choice 3, no bid), and a step of 20 becomes choice 1.
        int points = bidding.StandingBid();
        // Leaving the bid as it stood is no bid.
        if (points == state.StandingBid)
            points = 0;
        // The last step repeats the final bid and names the landlord: a bid left as it stood
        // was the pass of the player whose turn it was, not the landlord's. Only a landlord who
        // raised (to 30) in that last turn acted himself.
        const int actor = bidding.IsOver() && points == 0 ? m_bidder : p;
        // Any value other than 0, 10, 20 or 30 gives no choice, so no bubble is shown, although
        // BubblePosition is still set.
        const std::optional<int> choice = BidChoice(points);
        if (actor >= 0) {
            state.BubblePosition = actor;
            if (actor != kLocal && choice) {
                ui::ImageControl& bubble = *main.Speak[static_cast<std::size_t>(actor)];
                m_c.LoadBubble(bubble,
                    m_c.tables.BubbleRes[static_cast<std::size_t>(kBubblesPerPosition * (actor - 1) + *choice)]);
                bubble.SetVisible(true);
                bubble.BringToFront();
            }
        }
    }

    if (bidding.IsOver()) {
        // On the final step, p (the previous bidder) is the landlord and the step's bid is the
        // final one.
        state.StandingBid = bidding.StandingBid();
        state.Landlord = p;
        ShowAll(main.imgDiPai, false);
        PlaceLandlordMark(p, false);
        // Only for a landlord at another seat does this step add the bottom cards: the count rises
        // by kBottomCards, the new slots take their own indexes, and the landlord's fan is loaded.
        if (p != kLocal) {
            auto& record = state.PlayerRecords[static_cast<std::size_t>(p)];
            record.count = static_cast<std::int16_t>(record.count + rules::kBottomCards);
            auto& slots = m_c.places.positions[static_cast<std::size_t>(p)].CardSlot;
            for (int i = rules::kDealtCards; i < rules::kMaxHandCards; ++i)
                slots[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i);
            m_c.LoadGif(*main.shanImage[static_cast<std::size_t>(p - 1)],
                (m_c.SmallScreen() ? kLandlordFanSmall : kLandlordFan) + kFanIdStep * (p - 1));
        }
        // The bidding is over, so no clock or buttons are set up.
        return;
    }

    const int next = m_c.PositionOf(bidding.NextBidder());
    // Remembered so that the next step can tell who passed if that step ends the bidding.
    m_bidder = next;
    state.StandingBid = bidding.StandingBid();
    CountdownPlace(m_c, next, ClockSpot::Bidding);
    ShowClock(m_c);
    state.clock.SetOn(CountdownKind::Bid, true);
    // The bid buttons are armed only when the local seat is next. Other seats get only the clock.
    if (next == kLocal) {
        state.AwaitingMyAction = true;
        ArmBidButtons();
    }
}

void Bidding::ArmBidButtons()
{
    auto& state = m_c.state;
    const BidButtonRow* row = nullptr;
    // Ranges: 0 or less uses all four buttons, 1 to 10 uses kAfterTen, and 11 to 20 uses
    // kAfterTwenty. Above 20, row stays null and shown is 0, so the loop hides every button and
    // never reads row.
    if (state.StandingBid <= 0)
        row = &kNoBidYet;
    else if (state.StandingBid <= kTenPoints)
        row = &kAfterTen;
    else if (state.StandingBid <= kTwentyPoints)
        row = &kAfterTwenty;
    const int shown = row ? row->shown : 0;
    for (int k = 0; k < state::kBidButtons; ++k) {
        ui::ImageControl& button = *m_c.main.btnJiaofen[static_cast<std::size_t>(k)];
        const bool on = k < shown;
        button.SetEnabled(on);
        button.SetVisible(on);
        if (!on)
            continue;
        const auto at = static_cast<std::size_t>(k);
        m_c.LoadGif(button, m_c.tables.BidButtonRes[static_cast<std::size_t>(row->picture[at])]);
        // BidButtonClick reads this value to know which bid to send. Hidden buttons keep their old
        // values, but they are disabled.
        state.BidButtonValue[at] = row->value[at];
        button.SetLeft(m_c.Scaled(row->left[at]));
    }
}

void Bidding::PlaceLandlordMark(int position, bool shown)
{
    // The spot table is chosen by whether the mark is for a shown hand or for the bidding's end,
    // and is indexed by position 0 to 3.
    const Spot& spot = (shown ? kLandlordAtShownHand : kLandlordAtBidEnd)[static_cast<std::size_t>(position)];
    m_c.main.imgDizhu.SetLeft(m_c.Scaled(spot.left));
    m_c.main.imgDizhu.SetTop(m_c.Scaled(spot.top));
    m_c.main.imgDizhu.SetVisible(true);
}

void Bidding::OnShowHandChoice(const wire::ShowChoiceRequestView& request)
{
    auto& state = m_c.state;
    auto& main = m_c.main;
    state.clock.Countdown = state.QuickTimeout ? kQuickSeconds : kShowChoiceSeconds;
    const int p = m_c.PositionOf(request.Seat());
    ShowAll(main.btnJiaofen, false);
    // Only the local seat gets the show and do-not-show buttons. For any other seat, only the
    // clock moves.
    if (p == kLocal) {
        for (ui::ImageControl* button : main.tanOperation) {
            button->SetEnabled(true);
            button->SetVisible(true);
        }
        m_c.LoadGif(*main.tanOperation[kShowButton], kShowButtonPicture);
        m_c.LoadGif(*main.tanOperation[kDoNotShowButton], kDoNotShowButtonPicture);
    }
    CountdownPlace(m_c, p, ClockSpot::ShowChoice);
    ShowClock(m_c);
    // ShowChoicePending controls whether ShowChoiceClick sends a packet. This line sets it only
    // for the local seat and never clears it.
    state.AwaitingMyAction = p == kLocal;
    if (p == kLocal)
        state.ShowChoicePending = true;
    state.clock.SetOn(CountdownKind::ShowChoice, true);
}

void Bidding::OnShownHand(const wire::DealView& deal)
{
    auto& state = m_c.state;
    auto& main = m_c.main;
    state.clock.SetOn(CountdownKind::Bid, false);
    state.clock.SetOn(CountdownKind::ShowChoice, false);
    state.AwaitingMyAction = false;
    // A hand shown without a bid counts as bid at 30.
    if (state.StandingBid == 0)
        state.StandingBid = kBidPoints[2];

    const int p = m_c.PositionOf(deal.Seat());
    // Starts at position 1, so the local entry is left alone. The shown position gets the
    // full-hand last index, and every other seat gets the dealt-hand one.
    for (int q = kLeftPlayer; q < state::kPositions; ++q)
        state.LastCardIndex[static_cast<std::size_t>(q)] = q == p ? kLastCard : kLastDealtCard;
    state.HandShown = true;
    ShowAll(main.imgDiPai, false);
    PlaceLandlordMark(p, true);
    auto& record = state.PlayerRecords[static_cast<std::size_t>(p)];
    record.count = rules::kMaxHandCards;
    state.ShownHandPosition = p;

    // A local shown hand hides the first kDealtCards card controls, then DealHand lays the hand
    // out again, and the method returns early.
    if (p == kLocal) {
        for (int i = 0; i < rules::kDealtCards; ++i)
            m_c.controls.ShowCard(kLocal, i, false);
        m_deal.DealHand(deal);
        state.HandInProgress = true;
        return;
    }

    // The fan picture is cleared because the face-up cards take its place.
    main.shanImage[static_cast<std::size_t>(p - 1)]->SetPicture(ui::Picture{});
    const bool small = m_c.SmallScreen();
    const double sx = state.UiScale;
    auto& slots = m_c.places.positions[static_cast<std::size_t>(p)].CardSlot;
    for (int i = 0; i < rules::kMaxHandCards; ++i) {
        const auto at = static_cast<std::size_t>(i);
        record.cards[at] = deal.Card(at);
        slots[at] = static_cast<std::int16_t>(i);
        auto& controls = m_c.controls;
        int left = controls.CardLeft(p, i);
        int top = controls.CardTop(p, i);
        // The top player's cards are spread in a row by index, and a side player's in a column.
        // The other coordinate keeps the value from CardLeft or CardTop.
        if (p == kTopPlayer)
            left = Pixels(small ? kCardUnits * kRowStepSmall * i + kRowLeftSmall * sx
                                : kCardUnits * kRowStep * i + kRowLeft * sx);
        else
            top = Pixels(small ? kCardUnits * kColumnStepSmall * i + kColumnTopSmall * sx
                               : kCardUnits * kColumnStep * i + kColumnTop * sx);
        controls.PutCard(p, i, left, top, rules::CardFaceIndex(record.cards[at]));
        controls.ShowCard(p, i, true);
    }
    // The rough row or column above is then arranged by count; side hands are also spaced.
    if (p == kTopPlayer) {
        m_c.controls.ArrangeHand(p, record.count);
    } else {
        m_c.controls.ArrangeSideHand(p, record.count);
        m_c.controls.SpaceSideHand(p, record.count);
    }
    state.HandInProgress = true;

    HideAndDisable(main.tanOperation);
    HideClock(m_c);
    state.ShowChoicePending = false;
    state.clock.SetOn(CountdownKind::ShowChoice, false);
}

void Bidding::BidButtonClick(int index)
{
    auto& state = m_c.state;
    // Out-of-range indexes are ignored, and so is any click while ActionCanGoOut is false.
    if (index < 0 || index >= state::kBidButtons || !m_c.ActionCanGoOut())
        return;
    state.clock.SetOn(CountdownKind::Bid, false);
    const int choice = state.BidButtonValue[static_cast<std::size_t>(index)];
    HideAndDisable(m_c.main.btnJiaofen);
    // The button's choice is turned into points. Example: choice 2 sends a bid of 30.
    if (choice >= 0 && choice <= kNoBidChoice)
        m_link.SendPacket(wire::BidBuilder()
                              .Seat(state.LocalSeat())
                              .Bid(static_cast<std::uint8_t>(kBidPoints[static_cast<std::size_t>(choice)]))
                              .Build());
    // The clock is hidden whether or not a packet was sent.
    HideClock(m_c);
}

void Bidding::ShowChoiceClick(int index)
{
    auto& state = m_c.state;
    if ((index != kShowButton && index != kDoNotShowButton) || !m_c.ActionCanGoOut())
        return;
    m_sounds.PlayEffect(sound::Effect::Pass);
    // The sound plays on every accepted click, but the packet is sent only while a choice is
    // pending.
    if (state.ShowChoicePending)
        m_link.SendPacket(wire::ShowChoiceBuilder()
                              .Seat(state.LocalSeat())
                              .Choice(index == kShowButton ? wire::ShowChoice::Show : wire::ShowChoice::DoNotShow)
                              .Build());
    // Only do-not-show clears the pending flag; a show click leaves it set.
    if (index == kDoNotShowButton)
        state.ShowChoicePending = false;
    state.clock.SetOn(CountdownKind::ShowChoice, false);
    HideClock(m_c);
    ShowAll(m_c.main.tanOperation, false);
}

} // namespace qfpy::hand
