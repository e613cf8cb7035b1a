/*
 * Runs the start of a hand and the deal. OnHandStart stops the ready and play countdowns and the
 * keep-alive, and marks the hand in progress; for a new deal it then calls DealHand, which fills
 * the local player's record and card slots from the packet and lays the cards out. A full deal of
 * kDealtCards also plays DealAnimation, first for the local position and then for each other
 * position from the highest down, and shows each position's card-back fan after its stack.
 * OnBottomCards adds the bottom cards to a local landlord's hand, or only marks the hand under way
 * for the others. Every pause in the animation compares TableGeneration, so a reset or leave
 * during the animation ends the deal early.
 */
#include "hand/deal.h"

#include <cmath>
#include <cstddef>

#include "table/hand_layout.h"

namespace qfpy::hand {

namespace {

// Position 0 is the local player; the others are 1 up to kPositions - 1.
constexpr int kLocal = 0;
constexpr int kDealtCards = rules::kDealtCards;
// A packet with this many cards already holds the bottom cards, so it is shown face up at once,
// with no animation.
constexpr int kShownCards = rules::kMaxHandCards;

// The moving stack starts at the table centre (design units) and grows by 24 units a card
// downwards and upwards, 32 units sideways.
constexpr double kStackLeft = 472;
constexpr double kStackTop = 285;
constexpr double kStackStepVertical = 24;
constexpr double kStackStepSideways = 32;
// Pause after each moving card (ms): every card at full scale, cards 0, 4 and 8 on small screens.
constexpr int kStackWaitMs = 15;
// On small screens only one card in kStackWaitSmallEvery waits, and only for 1 ms, so the
// animation runs much shorter.
constexpr int kStackWaitSmallMs = 1;
constexpr int kStackWaitSmallEvery = 4;

// Card-back fans of the three others after the deal, by position 1..3: full scale and small.
constexpr int kDealtFan = 814;
constexpr int kDealtFanSmall = 818;
// Each next position's fan picture id lies this far above the previous one, so the fan for k = 2
// is its base id + 20.
constexpr int kFanIdStep = 10;

// The bottom cards are first put in line before the hand is arranged: 0.22 of a 90-unit card
// per slot from 150 units at full scale, 0.19 from 125 on small screens.
constexpr double kCardUnits = 90;
constexpr double kBottomStep = 0.22;
constexpr double kBottomStart = 150;
constexpr double kBottomStepSmall = 0.19;
constexpr double kBottomStartSmall = 125;

} // namespace

void Deal::OnHandStart(const wire::DealView& deal)
{
    auto& state = m_c.state;
    state.MyPlayTurn = false;
    // Only a new deal clears the table; other hand starts keep what is on it.
    if (deal.IsNewDeal())
        m_link.ResetTable();
    m_link.AnnounceHandStart();
    m_link.StopKeepAlive();
    if (m_exitDialog.form.Visible())
        m_exitDialog.form.Hide();
    // Both leftover countdowns stop here, so neither of them can expire into the new hand.
    state.clock.SetOn(state::CountdownKind::Ready, false);
    state.clock.SetOn(state::CountdownKind::Play, false);
    m_c.main.AnNiuPressed[forms::kBarStart] = true;
    state.HandInProgress = true;
    // Starts at 1: the other players' OK markers are hidden, and the local one at index 0 is left
    // as it is.
    for (int p = 1; p < state::kPositions; ++p)
        m_c.main.OK[static_cast<std::size_t>(p)]->SetVisible(false);
    if (deal.IsNewDeal())
        DealHand(deal);
}

void Deal::DealHand(const wire::DealView& deal)
{
    auto& state = m_c.state;
    auto& record = state.PlayerRecords[kLocal];
    auto& slots = m_c.places.positions[kLocal].CardSlot;
    // The card count decides the layout: kDealtCards gets the animation, kShownCards is shown face
    // up and arranged at once, and both get their slots and places here.
    const int n = static_cast<int>(deal.CardCount());
    m_sounds.PlayEffect(sound::Effect::DealStarts);
    // The count is rebuilt card by card, so it always matches the cards stored so far.
    record.count = 0;
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        record.cards[at] = deal.Card(at);
        // Slot i holds card i: the slot map starts as the identity.
        slots[at] = static_cast<std::int16_t>(i);
        ++record.count;
        auto& controls = m_c.controls;
        const int width = controls.CardWidth(kLocal, i);
        // Each card goes to its resting top and to its place in a row of n cards at the table's
        // scale; only a shown hand is made visible here, while a dealt hand appears later through
        // ShowSlot in DealAnimation.
        controls.PutCard(kLocal, i,
            Pixels(table::LocalHandLeft(m_c.places.positions[kLocal].anchorX, n, i, width, state.UiScale)),
            m_c.places.RestingTop, rules::CardFaceIndex(record.cards[at]));
        if (n == kShownCards)
            controls.ShowCard(kLocal, i, true);
    }
    if (n == kShownCards)
        m_c.controls.ArrangeHand(kLocal, record.count);
    // The others each hold kDealtCards, whatever n is, and their first n slots become the identity
    // as well.
    for (int p = 1; p < state::kPositions; ++p) {
        state.PlayerRecords[static_cast<std::size_t>(p)].count = kDealtCards;
        for (int i = 0; i < n; ++i)
            m_c.places.positions[static_cast<std::size_t>(p)].CardSlot[static_cast<std::size_t>(i)]
                = static_cast<std::int16_t>(i);
    }
    if (n == kDealtCards) {
        // A leave or reset during an animation ends the deal: the table is not ours any more.
        if (!DealAnimation(kLocal))
            return;
        // k runs down from kPositions - 2, so the positions are dealt from the highest down to 1,
        // and fan k belongs to position k + 1; the local stack has already gone first.
        for (int k = state::kPositions - 2; k >= 0; --k) {
            if (!DealAnimation(k + 1))
                return;
            ui::ImageControl& fan = *m_c.main.shanImage[static_cast<std::size_t>(k)];
            // For example, position 3 at full scale (k = 2) loads kDealtFan + 20.
            m_c.LoadGif(fan, (m_c.SmallScreen() ? kDealtFanSmall : kDealtFan) + kFanIdStep * k);
            fan.BringToFront();
            fan.SetVisible(true);
        }
    }
    StripsToFront();
}

bool Deal::Wait(int ms)
{
    // ResetHandData raises TableGeneration, so a change across the wait means the table was
    // cleared or left while events ran.
    const std::uint64_t generation = m_c.state.TableGeneration;
    m_platform.WaitMs(ms);
    return m_c.state.TableGeneration == generation;
}

bool Deal::DealAnimation(int position)
{
    auto& moving = m_c.main.imgCardMove;
    // moving[0] is the anchor at the table centre; the other moving cards are laid out from its
    // place.
    ui::ImageControl& centre = *moving[0];
    centre.SetLeft(m_c.Scaled(kStackLeft));
    centre.SetTop(m_c.Scaled(kStackTop));
    if (position == kLocal)
        m_c.main.imgFaPai.SetVisible(true);
    const double sx = m_c.state.UiScale;
    // Card a sits a steps from the centre towards the position: down for 0, left for 1, up for 2
    // and right for any other. For example, position 1 with a = 3 at scale 1.0 moves 96 pixels
    // left.
    for (int a = static_cast<int>(moving.size()) - 1; a >= 1; --a) {
        ui::ImageControl& card = *moving[static_cast<std::size_t>(a)];
        int left = centre.Left();
        int top = centre.Top();
        switch (position) {
        case 0:
            top += Pixels(kStackStepVertical * a * sx);
            break;
        case 1:
            left -= Pixels(kStackStepSideways * a * sx);
            break;
        case 2:
            top -= Pixels(kStackStepVertical * a * sx);
            break;
        default:
            left += Pixels(kStackStepSideways * a * sx);
            break;
        }
        card.SetLeft(left);
        card.SetTop(top);
        card.BringToFront();
    }
    // The cards were brought forward from the farthest in, so the centre card ends up on top of
    // the stack.
    centre.BringToFront();
    // The lambda returns Wait's result, so a reset during any pause ends the animation.
    const auto pause = [this](int i) {
        if (!m_c.SmallScreen())
            return Wait(kStackWaitMs);
        if (i % kStackWaitSmallEvery == 0)
            return Wait(kStackWaitSmallMs);
        return true;
    };
    // The stack appears card by card and then vanishes in the same order, with a pause after each
    // step.
    for (std::size_t i = 0; i < moving.size(); ++i) {
        moving[i]->SetVisible(true);
        if (!pause(static_cast<int>(i)))
            return false;
    }
    for (std::size_t j = 0; j < moving.size(); ++j) {
        moving[j]->SetVisible(false);
        if (!pause(static_cast<int>(j)))
            return false;
    }
    // After the local stack the hand is arranged and its first kDealtCards slots are shown; for
    // the others, the deal picture shown at the start is hidden again.
    if (position == kLocal) {
        m_c.controls.ArrangeHand(kLocal, m_c.state.PlayerRecords[kLocal].count);
        for (int i = 0; i < kDealtCards; ++i)
            m_c.controls.ShowSlot(kLocal, i);
    } else {
        m_c.main.imgFaPai.SetVisible(false);
    }
    return true;
}

void Deal::OnBottomCards(const wire::DealView& deal)
{
    auto& state = m_c.state;
    // The hand changes only when the landlord's seat is local; for another landlord only the
    // hand's flags are set.
    if (m_c.PositionOf(deal.Seat()) == kLocal) {
        auto& record = state.PlayerRecords[kLocal];
        auto& slots = m_c.places.positions[kLocal].CardSlot;
        // Set to the full hand before the loop, because the bottom cards take the slots after
        // kDealtCards.
        record.count = kShownCards;
        const bool small = m_c.SmallScreen();
        for (int i = 0; i < rules::kBottomCards; ++i) {
            // For example, slot 30 at full scale and scale 1.0 lands at 90 * 0.22 * 30 + 150 = 744
            // pixels; on a small screen at scale 0.8 it lands at 513 + 100 = 613.
            const int slot = kDealtCards + i;
            const auto at = static_cast<std::size_t>(slot);
            record.cards[at] = deal.Card(static_cast<std::size_t>(i));
            slots[at] = static_cast<std::int16_t>(slot);
            // Only the start is scaled: the step stays in pixels of the full table.
            m_c.controls.PutCard(kLocal, slot,
                Pixels(small ? kCardUnits * kBottomStepSmall * slot + kBottomStartSmall * state.UiScale
                             : kCardUnits * kBottomStep * slot + kBottomStart * state.UiScale),
                m_c.places.RestingTop, rules::CardFaceIndex(record.cards[at]));
            m_c.controls.ShowCard(kLocal, slot, true);
        }
        // The hand is arranged once, after all the bottom cards are in, over the full kShownCards.
        m_c.controls.ArrangeHand(kLocal, kShownCards);
        state.HandInProgress = true;
    } else {
        state.HandInProgress = true;
        state.LastRoundReady = true;
        state.MyPlayTurn = false;
    }
    StripsToFront();
}

void Deal::StripsToFront()
{
    m_c.main.imgLocation.BringToFront();
    m_c.main.Location.BringToFront();
    m_c.main.imgword1.BringToFront();
    m_c.main.imgword2.BringToFront();
}

} // namespace qfpy::hand
