/*
 * Drives the card picture controls of the four positions on the main form through bounds-checked
 * lookups, so a bad position, slot or control index becomes a no-op, a nullptr or a zero. The own
 * hand's selection lives only in the controls' tops: a card above the places' RestingTop counts as
 * raised, and CollectSelection and RemovePlayedCards read it from there. A position's hand slots
 * reach their controls through its CardSlot table, so removal moves codes and slot entries
 * together. The arrangement methods hide, sort the codes, reload each slot's face, place the
 * controls with the hand_layout arithmetic and show them again. A face index with no picture goes
 * to FaceLoadFailure.
 */
#include "table/hand_controls.h"

#include <cmath>
#include <cstddef>
#include <span>

#include "rules/hand.h"
#include "table/hand_layout.h"

namespace qfpy::table {

namespace {

// Position numbers, which are also the card-array numbers of MainForm::cardImage.
constexpr int kOwn = 0;
constexpr int kLeftPlayer = 1;
constexpr int kTopPlayer = 2;
constexpr int kRightPlayer = 3;

// Pieces of the box text for a bad small face; LoadSmallCardFace joins them with the face index
// and the control index.
constexpr char kFaceErrorText[] = "接受牌错误，牌不存在 ";
constexpr char kFaceErrorResource[] = "资源号：";
constexpr char kFaceErrorControl[] = "图片数组下标:";

// Rounds halves away from zero: 12.5 gives 13 and -12.5 gives -13.
int Pixels(double value)
{
    return static_cast<int>(std::lround(value));
}

bool IsPosition(int p)
{
    return p >= 0 && p < state::kPositions;
}

// A face index with a picture in the 64-entry face tables.
bool HasFace(int faceIndex)
{
    // Both tests must pass before an index reads CardFaceRes or SmallCardRes.
    return rules::IsValidFaceIndex(faceIndex) && faceIndex < rules::kFaceTableSize;
}

} // namespace

HandControls::HandControls(state::TableState& state, forms::MainForm& main, TablePlaces& places,
    const platform::ResourceStore& resources, const ImageTables& tables, FaceLoadFailure& failure)
    : m_state(state)
    , m_main(main)
    , m_places(places)
    , m_resources(resources)
    , m_tables(tables)
    , m_failure(failure)
{
}

// The face check comes before the control check, so a bad face sends the table to the hall even
// for an out-of-range control; a good face with a bad control returns true and loads nothing.
bool HandControls::LoadCardFace(int array, int cardSlot, int faceIndex)
{
    if (!HasFace(faceIndex)) {
        m_failure.MinimizeTableRestoreHall();
        return false;
    }
    if (!IsPosition(array) || cardSlot < 0 || cardSlot >= forms::kCardSlots)
        return true;
    LoadGifInto(m_resources, *m_main.cardImage[static_cast<std::size_t>(array)][static_cast<std::size_t>(cardSlot)],
        m_tables.CardFaceRes[static_cast<std::size_t>(faceIndex)]);
    return true;
}

bool HandControls::LoadSmallCardFace(int array, int cardSlot, int faceIndex)
{
    if (!HasFace(faceIndex)) {
        m_failure.ShowFaceError(std::string(kFaceErrorText) + kFaceErrorResource + std::to_string(faceIndex)
            + kFaceErrorControl + std::to_string(cardSlot));
        m_failure.MinimizeTableRestoreHall();
        return false;
    }
    // Position 0 is refused here, unlike in LoadCardFace; an out-of-range control still returns
    // true.
    if (array < kLeftPlayer || array > kRightPlayer || cardSlot < 0 || cardSlot >= forms::kCardSlots)
        return true;
    LoadGifInto(m_resources, *m_main.cardImage[static_cast<std::size_t>(array)][static_cast<std::size_t>(cardSlot)],
        m_tables.SmallCardRes[static_cast<std::size_t>(faceIndex)]);
    return true;
}

void HandControls::RaiseCard(ui::Control& card)
{
    // With RestingTop 565 and a 100-pixel card, the top becomes 565 - 20 = 545, which Raised then
    // reads as raised.
    card.SetTop(Pixels(RaisedTop(m_places.RestingTop, card.Height())));
}

void HandControls::LowerCard(ui::Control& card)
{
    card.SetTop(m_places.RestingTop);
}

bool HandControls::Raised(const ui::Control& card) const
{
    // Any top above the rest line counts, not only the exact raised top; LowerCard puts it back at
    // RestingTop, which reads as not raised.
    return card.Top() < m_places.RestingTop;
}

// Two steps: the hand slot picks a control index from the position's CardSlot table, and an entry
// outside 0..kCardSlots-1 gives nullptr.
ui::ImageControl* HandControls::SlotControl(int p, int slot) const
{
    if (!IsPosition(p) || slot < 0 || slot >= rules::kMaxHandCards)
        return nullptr;
    const int index = m_places.positions[static_cast<std::size_t>(p)].CardSlot[static_cast<std::size_t>(slot)];
    if (index < 0 || index >= forms::kCardSlots)
        return nullptr;
    return m_main.cardImage[static_cast<std::size_t>(p)][static_cast<std::size_t>(index)];
}

ui::ImageControl* HandControls::Card(int array, int index) const
{
    if (!IsPosition(array) || index < 0 || index >= forms::kCardSlots)
        return nullptr;
    return m_main.cardImage[static_cast<std::size_t>(array)][static_cast<std::size_t>(index)];
}

// The face loads after the move, so a bad face index leaves the control moved and stretched with
// its old picture.
void HandControls::PutCard(int array, int index, int left, int top, int faceIndex)
{
    ui::ImageControl* card = Card(array, index);
    if (card == nullptr)
        return;
    card->SetStretch(true);
    card->Move(left, top);
    LoadCardFace(array, index, faceIndex);
}

void HandControls::PutCard(int array, int index, int left, int top, int width, int height, int faceIndex)
{
    ui::ImageControl* card = Card(array, index);
    if (card == nullptr)
        return;
    card->SetStretch(true);
    card->Move(left, top, width, height);
    LoadCardFace(array, index, faceIndex);
}

void HandControls::ShowCard(int array, int index, bool visible)
{
    ui::ImageControl* card = Card(array, index);
    if (card == nullptr)
        return;
    // A control is brought forward only when shown; hiding leaves its stacking as it was.
    card->SetVisible(visible);
    if (visible)
        card->BringToFront();
}

void HandControls::StretchCard(int array, int index)
{
    if (ui::ImageControl* card = Card(array, index))
        card->SetStretch(true);
}

int HandControls::CardLeft(int array, int index) const
{
    const ui::ImageControl* card = Card(array, index);
    // An out-of-range control reads as 0, the same as a control at x = 0.
    return card ? card->Left() : 0;
}

int HandControls::CardTop(int array, int index) const
{
    const ui::ImageControl* card = Card(array, index);
    return card ? card->Top() : 0;
}

int HandControls::CardWidth(int array, int index) const
{
    const ui::ImageControl* card = Card(array, index);
    return card ? card->Width() : 0;
}

void HandControls::ShowSlot(int p, int slot)
{
    if (ui::ImageControl* card = SlotControl(p, slot)) {
        card->SetVisible(true);
        card->BringToFront();
    }
}

void HandControls::RaiseSlot(int slot)
{
    if (ui::ImageControl* card = SlotControl(kOwn, slot))
        RaiseCard(*card);
}

void HandControls::LowerSlot(int slot)
{
    if (ui::ImageControl* card = SlotControl(kOwn, slot))
        LowerCard(*card);
}

// Takes a control index, not a hand slot: the index goes straight to Card, not through CardSlot.
bool HandControls::ToggleCard(int index)
{
    ui::ImageControl* card = Card(kOwn, index);
    if (card == nullptr)
        return false;
    if (Raised(*card)) {
        LowerCard(*card);
        return false;
    }
    RaiseCard(*card);
    return true;
}

int HandControls::SlotCount(int n) const
{
    return static_cast<int>(rules::BoundedCount(n, rules::kMaxHandCards));
}

// Walks hand slots in order and takes the code and the CardSlot entry of the same slot, so
// codes[k] and cardSlots[k] always describe one card.
Selection HandControls::CollectSelection() const
{
    Selection selection;
    const auto& record = m_state.PlayerRecords[kOwn];
    const auto& slots = m_places.positions[kOwn].CardSlot;
    const int count = static_cast<int>(record.Hand().size());
    for (int i = 0; i < count; ++i) {
        const ui::ImageControl* card = SlotControl(kOwn, i);
        if (card == nullptr || !Raised(*card))
            continue;
        const auto at = static_cast<std::size_t>(selection.n++);
        selection.codes[at] = record.cards[static_cast<std::size_t>(i)];
        selection.cardSlots[at] = slots[static_cast<std::size_t>(i)];
    }
    return selection;
}

void HandControls::RemovePlayedCards()
{
    auto& record = m_state.PlayerRecords[kOwn];
    auto& slots = m_places.positions[kOwn].CardSlot;
    int count = static_cast<int>(record.Hand().size());
    int i = 0;
    // i is not advanced after a removal, because the next card has moved into slot i. Five cards
    // with slots 1 and 2 raised: slot 1 goes (count 4), old slot 2 is now slot 1 and goes too
    // (count 3), then old slot 3 is tested at i = 1.
    while (i < count) {
        const ui::ImageControl* card = SlotControl(kOwn, i);
        if (card == nullptr || !Raised(*card)) {
            ++i;
            continue;
        }
        // Later slots move down one; the slots from the new count up keep stale copies.
        for (int j = i; j + 1 < count; ++j) {
            record.cards[static_cast<std::size_t>(j)] = record.cards[static_cast<std::size_t>(j + 1)];
            slots[static_cast<std::size_t>(j)] = slots[static_cast<std::size_t>(j + 1)];
        }
        --count;
    }
    // The record's count is written only once, after every raised card is gone.
    record.count = static_cast<std::int16_t>(count);
}

// n is the record's current hand size. For n = 10, sx = 1, anchor 500 and 100-pixel cards: the
// half width is (1.1 + 0.39) x 90 = 134.1, so card 0 lands at 365.9, rounded to 366, and card 1 at
// 387.9, rounded to 388.
void HandControls::LayOutLocalHand()
{
    const double sx = m_state.UiScale;
    const int n = static_cast<int>(m_state.PlayerRecords[kOwn].Hand().size());
    const double anchorX = m_places.positions[kOwn].anchorX;
    for (int i = 0; i < n; ++i) {
        ui::ImageControl* card = SlotControl(kOwn, i);
        if (card == nullptr)
            continue;
        card->SetVisible(false);
        card->SetLeft(Pixels(LocalHandLeft(anchorX, n, i, card->Width(), sx)));
        card->SetVisible(true);
    }
}

void HandControls::HideSlots(int p, int n)
{
    for (int i = 0; i < n; ++i)
        if (ui::ImageControl* card = SlotControl(p, i))
            card->SetVisible(false);
}

// Only the codes are sorted, not the CardSlot table, so a slot's control keeps its index while its
// code changes; the arrangers reload every slot's face after sorting to match.
void HandControls::SortSlots(int p, int n)
{
    if (n >= 2)
        rules::SortHand(std::span<rules::CardCode>(m_state.PlayerRecords[static_cast<std::size_t>(p)].cards)
                            .first(static_cast<std::size_t>(n)));
}

void HandControls::ArrangeHand(int p, int n)
{
    if (!IsPosition(p))
        return;
    // n is clamped before hiding, sorting and the loop all use it.
    n = SlotCount(n);
    const double sx = m_state.UiScale;
    const double sy = m_state.UiScale;
    auto& record = m_state.PlayerRecords[static_cast<std::size_t>(p)];
    PositionLayout& layout = m_places.positions[static_cast<std::size_t>(p)];
    HideSlots(p, n);
    SortSlots(p, n);
    // The moved anchor is written back to the layout, so later arrangements start from it. Left
    // player, n = 20, sx = 1, anchor 100: the half width is 233.1, and 100 - 233.1 < 0, so the
    // anchor becomes 233 and card 0 lands at -0.1, rounded to 0.
    if (p == kLeftPlayer || p == kRightPlayer)
        layout.anchorX = static_cast<std::int16_t>(ArrangeHandAnchorX(p, layout.anchorX, n, sx));
    for (int i = 0; i < n; ++i) {
        // A card with no face sends the table back to the hall; the row is still laid out.
        LoadCardFace(p, layout.CardSlot[static_cast<std::size_t>(i)],
            rules::CardFaceIndex(record.cards[static_cast<std::size_t>(i)]));
        ui::ImageControl* card = SlotControl(p, i);
        if (card == nullptr)
            continue;
        if (p == kOwn) {
            // The own hand keeps its tops and sizes; only the left is set, which is shifted 50 x
            // sx right when sx is not 1.
            card->SetLeft(Pixels(ArrangeHandLeft(p, layout.anchorX, n, i, card->Width(), sx)));
        } else {
            // The other rows are moved and sized to 80 x 108 design units; the top player's row
            // sits 105 x sy above its anchor, for example 300 - 105 = 195 at sy = 1. The right
            // player's row drops 54 unscaled units while the settlement is shown.
            card->Move(Pixels(ArrangeHandLeft(p, layout.anchorX, n, i, kSideCardWidth, sx)),
                Pixels(ArrangeHandTop(p, layout.anchorY, sy, m_state.SettlementShown)), Pixels(kSideCardWidth * sx),
                Pixels(kSideCardHeight * sy));
            // The full face is larger than the box of a card in another player's row: it is
            // fitted to the box. A control that no play has used yet (a play stretches the cards
            // it puts down) would otherwise draw it at its own size, cut at the box's edges.
            card->SetStretch(true);
        }
        card->BringToFront();
        card->SetVisible(true);
    }
    // The location strip and the phrase tabs stay above any row that reaches under them.
    m_main.imgLocation.BringToFront();
    m_main.Location.BringToFront();
    m_main.imgword1.BringToFront();
    m_main.imgword2.BringToFront();
}

void HandControls::ArrangeSideHand(int p, int n)
{
    // This is ArrangeHand without placing: small faces are loaded and the controls keep their
    // places and the anchor stays.
    if (p != kLeftPlayer && p != kRightPlayer)
        return;
    n = SlotCount(n);
    const auto& record = m_state.PlayerRecords[static_cast<std::size_t>(p)];
    const PositionLayout& layout = m_places.positions[static_cast<std::size_t>(p)];
    HideSlots(p, n);
    SortSlots(p, n);
    for (int i = 0; i < n; ++i) {
        LoadSmallCardFace(p, layout.CardSlot[static_cast<std::size_t>(i)],
            rules::CardFaceIndex(record.cards[static_cast<std::size_t>(i)]));
        if (ui::ImageControl* card = SlotControl(p, i)) {
            card->BringToFront();
            card->SetVisible(true);
        }
    }
}

// The hand is hidden, moved, then shown in three separate passes; the top player's cards are only
// hidden and shown again.
void HandControls::SpaceSideHand(int p, int n)
{
    if (p != kLeftPlayer && p != kTopPlayer && p != kRightPlayer)
        return;
    n = SlotCount(n);
    const double sx = m_state.UiScale;
    const double sy = m_state.UiScale;
    // The side rows show small faces at their own size. The top player's row keeps the full
    // faces that ArrangeHand fitted to its 80 x 108 boxes: unstretched they would be cut at
    // the boxes' right and bottom edges.
    for (int i = 0; i < n; ++i) {
        if (ui::ImageControl* card = SlotControl(p, i)) {
            card->SetVisible(false);
            if (p != kTopPlayer)
                card->SetStretch(false);
        }
    }
    if (p != kTopPlayer) {
        for (int i = 0; i < n; ++i) {
            ui::ImageControl* card = SlotControl(p, i);
            if (card == nullptr)
                continue;
            // Right player, i = 13, sx = sy = 1: row 1, top 90 + 28 = 118, left 820 + 15 x 2 =
            // 850.
            const SideCardPlace place = SpaceSideHandPlace(p, i, sx, sy);
            card->Move(Pixels(place.left), Pixels(place.top));
            card->BringToFront();
        }
    }
    for (int i = 0; i < n; ++i)
        if (ui::ImageControl* card = SlotControl(p, i))
            card->SetVisible(true);
}

} // namespace qfpy::table
