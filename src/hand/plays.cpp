/*
 * Applies each play or pass the server announces to the table. OnPlay stops the bid and choice
 * clocks, clears finished tricks, shows pass bubbles, opens or closes the local turn buttons,
 * restarts the play clock, and hands any cards to ShowPlay. ShowPlay picks the bubble, bomb tally,
 * animation, sound and bomb score. It then either lets m_turn reconcile the local hand or lays
 * another seat's cards out through PlaceCards and updates that seat's card-back fan. PlayedCards
 * holds the cards now on the table per position and PreviousTrick the ones before;
 * ShowPreviousTrick swaps the two for three seconds.
 */
#include "hand/plays.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "rules/classify.h"
#include "table/extra_pictures.h"
#include "table/hand_layout.h"

namespace qfpy::hand {

namespace {

using rules::PlayType;
using state::CountdownKind;

// Positions: 0 local, then left, top and right, in every per-position array used here.
constexpr int kLocal = 0;
constexpr int kLeftPlayer = 1;
constexpr int kTopPlayer = 2;
constexpr int kRightPlayer = 3;
constexpr int kCardControls = forms::kCardSlots;

constexpr int kPlaySeconds = 20;
constexpr int kQuickSeconds = 1;

// Turn kinds of byte 15.
constexpr std::uint8_t kLead = static_cast<std::uint8_t>(wire::TurnKind::Lead);
constexpr std::uint8_t kFreePlay = static_cast<std::uint8_t>(wire::TurnKind::FreePlay);
constexpr std::uint8_t kTableCleared = static_cast<std::uint8_t>(wire::TurnKind::TableCleared);

// Pass bubbles: positions 1 and 2 share one picture.
constexpr int kPassBubble = 235;
constexpr int kPassBubbleRight = 238;

// Entries of the bubble table, plus the position 1..3.
constexpr int kButterflyBubbles = 11;
constexpr int kGunBubbles = 29;
constexpr int kBombBubbles = 12;
constexpr int kBombBubblesPerSize = 3;
constexpr int kJokerBubbles = 26;

constexpr int kAnimationLoops = 1;

// BombRow puts aces into row 1 and twos into row 2; any other rank is its own row.
constexpr int kRowAce = 1;
constexpr int kRowTwo = 2;

// Play buttons: play, hint, pass (design units); following, hint and pass stand 1.3 button
// widths further left each.
constexpr int kPlayButton = 0;
constexpr int kHintButton = 1;
constexpr int kPassButton = 2;
constexpr int kTurnButtons = 3;
constexpr double kLeadPlayLeft = 544;
constexpr double kLeadHintLeft = 448;
constexpr double kFollowPlayLeft = 556;
// With play at x and width 60, hint lands at x - 78 and pass at x - 156.
constexpr double kButtonStep = 1.3;

// The played row's anchor by position and play size (up to 5, 6..9, 10 or more cards).
constexpr std::array<std::array<double, 3>, state::kPositions> kPlayAnchors{
    {{0, 0, 0}, {165, 155, 100}, {380, 320, 275}, {625, 525, 325}}};
// Size column: 1..5 cards use column 0, 6..9 column 1, 10 or more column 2.
constexpr int kSmallPlay = 5;
constexpr int kMediumPlay = 9;
// The top player's row is centred on this x instead of fanned from its anchor.
constexpr double kTopRowCentre = 500;
constexpr double kFanStep = 0.22;
constexpr double kPlayedCardWidth = table::kSideCardWidth;
constexpr double kPlayedCardHeight = table::kSideCardHeight;

// Card-back fans by cards left (full scale; small screens add 4): 17..20, 12..15, up to 10;
// other counts keep the picture they have.
constexpr int kThickFrom = 17;
constexpr int kThickTo = 20;
constexpr int kMediumFrom = 12;
constexpr int kMediumTo = 15;
constexpr int kThinTo = 10;
constexpr int kFanThick = 813;
constexpr int kFanMedium = 812;
constexpr int kFanThin = 811;
// For example, 14 cards at position 2 on a small screen load 812 + 10 x 1 + 4 = 826.
constexpr int kFanIdStep = 10;
constexpr int kFanSmallShift = 4;

// FinishOrder 0, 1 and 2 pick these marks; a fourth finisher gets none.
constexpr std::array<int, 3> kFinishingMarks{table::kFinishedFirst, table::kFinishedSecond, table::kFinishedThird};

constexpr int kPreviousTrickMs = 3000;

// A lead or a cleared table removes every card lying on the table.
bool ClearsTable(std::uint8_t kind)
{
    return kind == kTableCleared || kind == kLead;
}

// These kinds also leave no last play to beat.
bool FreesNextPlay(std::uint8_t kind)
{
    return kind == kLead || kind == kFreePlay || kind == kTableCleared;
}

// The effect of a play type: plain plays, bombs of four to seven cards, the eight-card bomb
// and the four jokers; none for a code that is no play.
std::optional<sound::Effect> EffectOfPlay(int type)
{
    // The ranges rely on the order of PlayType: every type from Single to TripleRunWithPairRun
    // gets the ordinary sound.
    if (type >= static_cast<int>(PlayType::Single) && type <= static_cast<int>(PlayType::TripleRunWithPairRun))
        return sound::Effect::Play;
    if (type >= static_cast<int>(PlayType::Bomb4) && type <= static_cast<int>(PlayType::Bomb7))
        return sound::Effect::Bomb;
    if (type == static_cast<int>(PlayType::Bomb8) || type == static_cast<int>(PlayType::JokerBomb))
        return sound::Effect::BigBomb;
    return std::nullopt;
}

bool IsControl(int index)
{
    // Negative or too large indices mark cards without a control and are skipped everywhere.
    return index >= 0 && index < kCardControls;
}

int BombRow(int rank)
{
    if (rank == rules::kRankAce)
        return kRowAce;
    if (rank == rules::kRankTwo)
        return kRowTwo;
    return rank;
}

} // namespace

Plays::Plays(
    HandTable& view, platform::Platform& platform, table::ucAniGIF& bombAnimation, HandSounds& sounds, LocalTurn& turn)
    : m_c(view)
    , m_bombAnimation(bombAnimation)
    , m_sounds(sounds)
    , m_turn(turn)
    , m_timerformer(platform.CreateTimer())
{
    // The timer restores the current trick 3000 ms after ShowPreviousTrick starts it.
    m_timerformer->SetInterval(kPreviousTrickMs);
    m_timerformer->SetTickHandler([this] { Timerformer_Timer(); });
}

void Plays::SetTrickVisible(const state::TrickCards& trick, int position, bool visible)
{
    const auto p = static_cast<std::size_t>(position);
    // The count is clamped to 0..kTrickEntries, so a damaged count cannot run past the arrays.
    const int count = std::clamp<int>(trick.count[p], 0, state::kTrickEntries);
    for (int i = 0; i < count; ++i) {
        const int index = trick.index[p][static_cast<std::size_t>(i)];
        if (!IsControl(index))
            continue;
        m_c.controls.ShowCard(position, index, visible);
    }
}

void Plays::MoveToPreviousTrick(int position)
{
    const auto p = static_cast<std::size_t>(position);
    auto& state = m_c.state;
    // The old previous trick is hidden and the current cards are copied in. Those copied cards are
    // then hidden too, which leaves the position's spot empty for its next play.
    SetTrickVisible(state.PreviousTrick, position, false);
    state.PreviousTrick.index[p] = state.PlayedCards.index[p];
    state.PreviousTrick.count[p] = state.PlayedCards.count[p];
    SetTrickVisible(state.PreviousTrick, position, false);
}

void Plays::OnPlay(const wire::PlayView& play)
{
    auto& state = m_c.state;
    auto& main = m_c.main;
    state.clock.SetOn(CountdownKind::Bid, false);
    state.clock.SetOn(CountdownKind::ShowChoice, false);
    ShowAll(main.Speak, false);
    ShowAll(main.btnJiaofen, false);
    ShowAll(main.tanOperation, false);

    // PlayCount counts every announcement; the first one shows no pass bubble.
    ++state.PlayCount;
    state.MyPlayTurn = false;
    const int p = m_c.PositionOf(play.Seat());
    const std::uint8_t kind = play.TurnKind();
    const int n = play.CardCount();

    // The table is cleared before the pass is handled, so a lead starts from an empty table.
    if (ClearsTable(kind))
        for (int q = 0; q < state::kPositions; ++q)
            SetTrickVisible(state.PlayedCards, q, false);

    if (play.IsPass()) {
        const int lying = state.PlayedCards.count[static_cast<std::size_t>(p)];
        // For a pass, the position's cards still lying from before are hidden; counts outside
        // 1..kMaxHandCards - 1 are left alone.
        if (lying >= 1 && lying <= rules::kMaxHandCards - 1)
            SetTrickVisible(state.PlayedCards, p, false);
        if (state.PlayCount != 1 && p != kLocal) {
            ui::ImageControl& bubble = *main.Speak[static_cast<std::size_t>(p)];
            m_c.LoadBubble(bubble, p == kRightPlayer ? kPassBubbleRight : kPassBubble);
            bubble.SetVisible(true);
            bubble.BringToFront();
        }
    }

    const int q = m_c.PositionOf(play.NextSeat());
    // The local player may not answer a play as large as the left player's hand.
    const bool mayAnswer = n != state.PlayerRecords[kLeftPlayer].count;
    if (q == kLocal) {
        // The local seat's last cards move to the previous trick, so they leave the table as its
        // turn opens.
        MoveToPreviousTrick(kLocal);
        if (ClearsTable(kind))
            state.LastPlay.LastPlayType = PlayType::Invalid;
        // Turn kinds numbered below kTableCleared open the turn buttons; a cleared table does not.
        if (kind < kTableCleared) {
            auto& buttons = main.Operation;
            for (int b = 0; b < kTurnButtons; ++b) {
                buttons[static_cast<std::size_t>(b)]->SetEnabled(true);
                buttons[static_cast<std::size_t>(b)]->BringToFront();
            }
            // A lead shows only play and hint at fixed spots, disables and hides pass, and sets
            // MustLead.
            if (kind == kLead) {
                buttons[kPlayButton]->SetLeft(m_c.Scaled(kLeadPlayLeft));
                buttons[kHintButton]->SetLeft(m_c.Scaled(kLeadHintLeft));
                buttons[kPlayButton]->SetVisible(true);
                buttons[kHintButton]->SetVisible(true);
                buttons[kPassButton]->SetEnabled(false);
                buttons[kPassButton]->SetVisible(false);
                state.MustLead = true;
            } else {
                // A follow puts play at a fixed spot, and hint and pass each 1.3 widths of the
                // button before to its left.
                buttons[kPlayButton]->SetLeft(m_c.Scaled(kFollowPlayLeft));
                buttons[kHintButton]->SetLeft(
                    Pixels(buttons[kPlayButton]->Left() - kButtonStep * buttons[kPlayButton]->Width()));
                buttons[kPassButton]->SetLeft(
                    Pixels(buttons[kHintButton]->Left() - kButtonStep * buttons[kHintButton]->Width()));
                state.MustLead = false;
                if (mayAnswer)
                    for (int b = 0; b < kTurnButtons; ++b)
                        buttons[static_cast<std::size_t>(b)]->SetVisible(true);
            }
            // Hints are reset before TurnOpened, so the first hint press computes them afresh for
            // the new turn.
            state.Hints.Reset();
            m_turn.TurnOpened();
        }
    }

    state.AwaitingMyAction = false;
    // The clock moves to the next seat, whoever it is; only for the local seat does the turn
    // become awaited and playable.
    CountdownPlace(m_c, q, ClockSpot::Play);
    if (q == kLocal) {
        state.AwaitingMyAction = true;
        state.MyPlayTurn = true;
        state.PlayAllowed = mayAnswer;
    }

    if (n > 0)
        ShowPlay(play);

    state.clock.SetOn(CountdownKind::Play, true);
    state.clock.PlayCountdownLength = kPlaySeconds;
    // QuickTimeout shortens the countdown to one second, while PlayCountdownLength stays 20.
    state.clock.Countdown = state.QuickTimeout ? kQuickSeconds : kPlaySeconds;
    ShowClock(m_c);

    // ShowPlay may have just stored the play's type. This reset comes after it, so a lead, free
    // play or cleared table leaves no last play to beat.
    if (FreesNextPlay(kind))
        state.LastPlay.LastPlayType = PlayType::Invalid;
}

void Plays::ShowPlay(const wire::PlayView& play)
{
    auto& state = m_c.state;
    auto& main = m_c.main;
    const int p = m_c.PositionOf(play.Seat());
    const int n = play.CardCount();
    const int type = play.PlayTypeCode();
    const auto at = static_cast<std::size_t>(p);

    // The bubbles of the other three positions are hidden before the new one is chosen.
    for (int q = kLeftPlayer; q < state::kPositions; ++q)
        main.Speak[static_cast<std::size_t>(q)]->SetVisible(false);
    // The bomb row comes from the first card's rank; OnPlay calls this only when the play has
    // cards.
    const int rank = rules::Rank(play.Card(0));

    std::optional<int> bubble;
    const auto typeIs = [type](PlayType t) { return type == static_cast<int>(t); };
    const int bomb5 = static_cast<int>(PlayType::Bomb5);
    const int bomb8 = static_cast<int>(PlayType::Bomb8);
    if (typeIs(PlayType::TripleRunWithPairRun)) {
        bubble = kButterflyBubbles + p;
    } else if (typeIs(PlayType::Bomb4)) {
        bubble = kGunBubbles + p;
    } else if (type >= bomb5 && type <= bomb8) {
        // The tally is kept by bomb size from five to eight, by row and by position; a row outside
        // 0..kBombRows - 1 is not counted.
        const int row = BombRow(rank);
        if (row >= 0 && row < state::kBombRows)
            ++state.Bombs.bombs[static_cast<std::size_t>(type - bomb5)][static_cast<std::size_t>(row)][at];
        // For example, a type two steps above Bomb4 at position 3 gives entry 12 + 3 x 2 + 2 = 20.
        bubble = kBombBubbles + kBombBubblesPerSize * (type - static_cast<int>(PlayType::Bomb4)) + (p - 1);
    } else if (typeIs(PlayType::JokerBomb)) {
        state.Bombs.jokerBomb[at] = 1;
        bubble = kJokerBubbles + p;
    }
    if (bubble) {
        ui::ImageControl& speak = *main.Speak[at];
        // The local seat's bubble is shown with whatever picture it already holds; only other
        // positions load one from the table.
        if (p != kLocal)
            m_c.LoadBubble(speak, m_c.tables.BubbleRes[static_cast<std::size_t>(*bubble)]);
        speak.SetVisible(true);
        speak.BringToFront();
    }

    // The animation covers every type numbered from Bomb5 to JokerBomb in PlayType's order.
    if (type >= bomb5 && type <= static_cast<int>(PlayType::JokerBomb)) {
        PlayBombAnimation(m_c, m_bombAnimation, typeIs(PlayType::JokerBomb), kAnimationLoops);
    }

    if (FreesNextPlay(play.TurnKind()))
        state.LastPlay.LastPlayType = PlayType::Invalid;

    if (const std::optional<sound::Effect> effect = EffectOfPlay(type))
        m_sounds.PlayEffect(*effect);

    // The same range is scored, and the shown running totals are refreshed at once.
    if (type >= bomb5 && type <= static_cast<int>(PlayType::JokerBomb)) {
        ScoreBomb(p, type);
        for (std::size_t k = 0; k < state.RunningScore.size(); ++k) {
            main.Lab_Score[k]->SetCaption(std::to_string(state.RunningScore[k]));
            main.Lab_Score[k]->BringToFront();
        }
    }

    // For the local seat only the hand is reconciled; its table row, previous trick and fan are
    // left as they are.
    if (p == kLocal) {
        m_turn.PlayedForUs(play);
        return;
    }

    MoveToPreviousTrick(p);
    state.LastPlay.LastPlayType = static_cast<PlayType>(type);
    // The stored count is capped at kMaxPlayCards.
    state.LastPlay.LastPlayCount = static_cast<std::uint8_t>(std::min<int>(n, rules::kMaxPlayCards));
    // Only one bubble stays up: the previous speaker's is hidden unless it is this position.
    if (state.BubblePosition >= 0 && state.BubblePosition < state::kPositions && state.BubblePosition != p)
        main.Speak[static_cast<std::size_t>(state.BubblePosition)]->SetVisible(false);
    state.BubblePosition = p;

    PlaceCards(play, p);
    // When this seat's hand lies face up, it is rearranged to its new count: the top seat as one
    // row, a side seat arranged and then spaced.
    if (state.ShownHandPosition == p) {
        auto& record = state.PlayerRecords[at];
        if (p == kTopPlayer) {
            m_c.controls.ArrangeHand(p, record.count);
        } else {
            m_c.controls.ArrangeSideHand(p, record.count);
            m_c.controls.SpaceSideHand(p, record.count);
        }
    }
    main.Speak[at]->BringToFront();
    UpdateFan(p);
}

void Plays::ScoreBomb(int position, int type)
{
    auto& score = m_c.state.RunningScore;
    // For example, weight 2 and a standing bid of 3 take 6 from each other position and give the
    // bomber kBombGainFactor x 6.
    const int k = rules::BombWeight(static_cast<PlayType>(type));
    const std::int64_t bid = m_c.state.StandingBid;
    // A server that never ends the hand cannot run the scores past their 32 bits.
    constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
    for (int q = 0; q < state::kPositions; ++q) {
        auto& s = score[static_cast<std::size_t>(q)];
        const std::int64_t change = q == position ? rules::kBombGainFactor * k * bid : -k * bid;
        // The sum is done in 64 bits and clamped back into the 32-bit range.
        s = static_cast<std::int32_t>(std::clamp(s + change, kLowest, kHighest));
    }
}

void Plays::PlaceCards(const wire::PlayView& play, int position)
{
    auto& state = m_c.state;
    const auto p = static_cast<std::size_t>(position);
    const int n = std::min<int>(play.CardCount(), rules::kMaxPlayCards);
    auto& record = state.PlayerRecords[p];
    auto& layout = m_c.places.positions[p];
    auto& controls = m_c.controls;
    const double sx = state.UiScale;

    const int size = n <= kSmallPlay ? 0 : (n <= kMediumPlay ? 1 : 2);
    layout.anchorX = static_cast<std::int16_t>(m_c.Scaled(kPlayAnchors[p][static_cast<std::size_t>(size)]));
    // Face up, the played card size is used; otherwise the width of the position's first card.
    const double w = state.HandShown ? kPlayedCardWidth : controls.CardWidth(position, 0);
    const double half = table::FanHalfWidth(n) * sx;
    // The top row is centred on 500 x scale; every other position starts half the fan right of its
    // anchor.
    const double start = position == kTopPlayer ? kTopRowCentre * sx - half : layout.anchorX + half;

    for (int j = 0; j < n; ++j) {
        // k counts this position's cards over the whole hand, so each play takes the slots after
        // the earlier plays.
        const int k = state.PlayedSoFar[p] + j;
        // Past the last of the 33 slots the play cannot be shown: the table gives up.
        if (k >= rules::kMaxHandCards)
            throw std::out_of_range("play past the last card slot");
        const rules::CardCode card = play.Card(static_cast<std::size_t>(j));
        // LastPlayCards keeps only the rank and suit bit of each card.
        state.LastPlay.LastPlayCards[static_cast<std::size_t>(j)]
            = static_cast<rules::CardCode>((rules::Rank(card) << rules::kRankShift) | rules::SuitBit(card));
        // Face up, controls are taken from the top of the hand downward (LastCardIndex minus k);
        // face down, the layout's CardSlot list gives the control.
        const int index = state.HandShown ? state.LastCardIndex[p] - k : layout.CardSlot[static_cast<std::size_t>(k)];
        if (IsControl(index)) {
            // Card j sits at start + 0.22 x w x scale x j.
            controls.PutCard(position, index, Pixels(start + kFanStep * w * sx * j), layout.anchorY,
                m_c.Scaled(kPlayedCardWidth), m_c.Scaled(kPlayedCardHeight), rules::CardFaceIndex(card));
            if (!state.HandShown)
                controls.ShowCard(position, index, true);
        }
        state.PlayedCards.index[p][static_cast<std::size_t>(j)] = static_cast<std::int16_t>(index);
        if (state.HandShown) {
            // Face up, the played card is removed from the hand by shifting the later cards one
            // place left.
            auto hand = record.Hand();
            const auto found = std::find(hand.begin(), hand.end(), card);
            if (found != hand.end()) {
                std::copy(found + 1, hand.end(), found);
                // The freed last slot is not part of the hand any more; the count drops below.
            }
        }
    }

    state.PlayedCards.count[p] = static_cast<std::int16_t>(n);
    // The count drops by the whole play, including cards that were not found in the hand.
    record.count = static_cast<std::int16_t>(record.count - n);
    state.PlayedSoFar[p] += n;
    if (state.HandShown) {
        // Face up, the controls from the new count up to the old count are shown and stretched.
        for (int i = record.count; i < record.count + n; ++i) {
            if (!IsControl(i))
                continue;
            controls.ShowCard(position, i, true);
            controls.StretchCard(position, i);
        }
    }
}

void Plays::UpdateFan(int position)
{
    auto& state = m_c.state;
    const int m = state.PlayerRecords[static_cast<std::size_t>(position)].count;
    // shanImage is indexed by position - 1, so this is meant for positions 1..3; ShowPlay calls it
    // only for other seats.
    ui::ImageControl& fan = *m_c.main.shanImage[static_cast<std::size_t>(position - 1)];
    if (m > 0) {
        // A hand shown face up at this position needs no back picture, so the fan is cleared.
        if (state.ShownHandPosition == position) {
            fan.SetPicture(ui::Picture{});
            return;
        }
        int id = 0;
        if (m >= kThickFrom && m <= kThickTo)
            id = kFanThick;
        else if (m >= kMediumFrom && m <= kMediumTo)
            id = kFanMedium;
        else if (m <= kThinTo)
            id = kFanThin;
        if (id == 0)
            return;
        m_c.LoadGif(fan, id + kFanIdStep * (position - 1) + (m_c.SmallScreen() ? kFanSmallShift : 0));
        return;
    }
    // An empty hand gets the next finishing mark in order, and its fan is hidden.
    if (state.FinishOrder >= 0 && state.FinishOrder < static_cast<int>(kFinishingMarks.size())) {
        ui::ImageControl& mark = *m_c.main.first[static_cast<std::size_t>(position)];
        m_c.LoadGif(mark, kFinishingMarks[static_cast<std::size_t>(state.FinishOrder)]);
        mark.SetVisible(true);
        mark.BringToFront();
        ++state.FinishOrder;
    }
    fan.SetVisible(false);
}

void Plays::ShowPreviousTrick()
{
    auto& state = m_c.state;
    // LastRoundReady stays false until the timer restores the table, so a second press during the
    // three seconds does nothing.
    if (!state.HandInProgress || !state.LastRoundReady)
        return;
    state.LastRoundReady = false;
    for (int p = 0; p < state::kPositions; ++p) {
        SetTrickVisible(state.PlayedCards, p, false);
        SetTrickVisible(state.PreviousTrick, p, true);
    }
    m_timerformer->SetEnabled(true);
}

void Plays::Timerformer_Timer()
{
    // The timer is stopped first, so it fires once per ShowPreviousTrick.
    m_timerformer->SetEnabled(false);
    for (int p = 0; p < state::kPositions; ++p) {
        SetTrickVisible(m_c.state.PreviousTrick, p, false);
        SetTrickVisible(m_c.state.PlayedCards, p, true);
    }
    m_c.state.LastRoundReady = true;
}

} // namespace qfpy::hand
