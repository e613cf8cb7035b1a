/*
 * Settles a hand: OnSettlement collects one settlement packet per seat in a fixed buffer,
 * replacing an earlier packet for the same seat, and once four are held ShowSheets writes every
 * player's result sheet. ShowSheets makes two passes over the buffer: first the remaining cards
 * and bomb lines, then the hand lines, totals and labels. Each step is guarded so that a damaged
 * packet drops only its own lines. Afterwards it advances the hand number, shows the score window,
 * starts the ready countdown, plays the end-of-hand effect and saves the record. ContinueClick and
 * ReadyTimeOut both end in ClearForNextHand, which the TableCleared flag limits to one reset per
 * settlement.
 */
#include "hand/settlement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace qfpy::hand {

namespace {

using state::CountdownKind;

// Position 0 is the local player: his own cards are not redrawn from the sheet, and his OK mark is
// the one shown on continue.
constexpr int kLocal = 0;
// One packet per position; this is also the offset of the second set of score lists that AddLine(p
// + kSheets) writes the final line to.
constexpr int kSheets = state::kPositions;

// Bar picture of the continue button once it has been used.
constexpr std::size_t kContinueUsedPicture = 6;

// Bomb lines: sizes of five to eight cards (the tally's blocks), then the four jokers.
constexpr std::array<std::string_view, state::kBombSizes> kBombLabels = {"五炸", "六炸", "七炸", "八炸"};
constexpr std::string_view kJokerBombLabel = "天王炸弹";
// Rows 0..15 of the tally are listed; 1 is the ace, 11..13 the jack, queen and king.
constexpr int kListedRows = 16;
constexpr int kRowAce = 1;
constexpr int kRowJack = 11;
constexpr int kRowQueen = 12;
constexpr int kRowKing = 13;

// The landlord's hand score is three farmers' worth.
constexpr std::int64_t kLandlordFactor = 3;

// The hand number is right-aligned in a column this wide in the running table.
constexpr std::size_t kHandNumberWidth = 12;

// Entry 0 is empty so that a multiple of ten gets no ones digit: for 20, tens is 2 and ones is 0,
// which gives the numeral for 2 followed by kTen.
constexpr std::array<std::string_view, 10> kNumerals = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
constexpr std::string_view kTen = "十";
constexpr int kDecimal = 10;

using forms::NumberText;

std::string PadLeft(const std::string& text, std::size_t width)
{
    // Never truncates: "7" at width 12 becomes 11 spaces and then "7", and a longer text is
    // returned unchanged.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string RowLabel(int row)
{
    // Rows 0, 2..10, 14 and 15 fall through to their decimal number.
    switch (row) {
    case kRowAce:
        return "A";
    case kRowJack:
        return "J";
    case kRowQueen:
        return "Q";
    case kRowKing:
        return "K";
    default:
        return std::to_string(row);
    }
}

std::int32_t Incremented(std::int32_t counter)
{
    // Saturates at the int32 maximum instead of overflowing.
    return counter == std::numeric_limits<std::int32_t>::max() ? counter : counter + 1;
}

} // namespace

std::string LevelName(int level)
{
    // Worked example: 23 gives tens 2 and ones 3, so the name is the prefix, the numeral for 2,
    // kTen, the numeral for 3 and the suffix. For 10 the numeral for 1 is left out, and for 5
    // (tens 0) kTen is left out too.
    if (level < 1 || level > kLevels)
        return {};
    const int tens = level / kDecimal;
    const int ones = level % kDecimal;
    std::string name = "第";
    if (tens > 1)
        name += kNumerals[static_cast<std::size_t>(tens)];
    if (tens > 0)
        name += kTen;
    name += kNumerals[static_cast<std::size_t>(ones)];
    return name + "级";
}

Settlement::Settlement(HandTable& view, HandLink& link, HandSounds& sounds, forms::ScoreForm& score,
    forms::HeroForm& hero, HandRecords& records)
    : m_c(view)
    , m_link(link)
    , m_sounds(sounds)
    , m_score(score)
    , m_hero(hero)
    , m_records(records)
{
}

void Settlement::OnSettlement(const wire::SettlementView& sheet)
{
    // This runs for every packet, not only the fourth: the clock goes, the play countdown stops
    // and all score lists are emptied.
    auto& state = m_c.state;
    HideClock(m_c);
    state.clock.SetOn(CountdownKind::Play, false);
    state.SettlementShown = true;
    for (ui::ListBox* list : m_score.State)
        list->Clear();

    // After a link lost during the settlement the server sends the four sheets again, and some
    // of them may have come before the loss: a sheet for a seat already held replaces it (and
    // goes last, so the last sheet is the one received last) instead of counting twice, or the
    // sheets would show early and the surplus would end the next hand at its first sheet.
    const auto seatOf = [](const wire::Packet& packet) {
        // Only the seat bits are compared, so flag bits outside the mask never make two packets of
        // one seat look different.
        return static_cast<std::uint8_t>(wire::SettlementView(packet).Seat() & wire::kSeatBitsMask);
    };
    const std::uint8_t seat = seatOf(sheet.Raw());
    // The occupied prefix of the buffer is [begin, begin + m_count).
    const auto held = m_buffer.begin() + m_count;
    const auto same = std::find_if(m_buffer.begin(), held, [&](const wire::Packet& p) { return seatOf(p) == seat; });
    if (same != held) {
        // The old packet moves to the end of the prefix, and that slot is then overwritten. For
        // example, [A,B,C] with a new B' rotates to [A,C,B], the count drops to 2, and B' is
        // written at index 2.
        std::rotate(same, same + 1, held);
        --m_count;
    }
    m_buffer[static_cast<std::size_t>(m_count)] = sheet.Raw();
    // With fewer than four packets held, nothing is shown yet; the count is reset before showing,
    // so the next packet starts a new set.
    if (++m_count < kSheets)
        return;
    m_count = 0;
    ShowSheets();
}

void Settlement::TableLeft()
{
    m_buffer = {};
    m_count = 0;
}

void Settlement::NewHand()
{
    TableLeft();
}

void Settlement::Step(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception&) {
        // A damaged packet leaves this step's lines out; the sheets go on.
    }
}

int Settlement::SheetPosition(const wire::SettlementView& sheet) const
{
    // The dispatcher let only packets that name one seat through.
    return m_c.PositionOf(sheet.Seat());
}

void Settlement::ShowSheets()
{
    auto& state = m_c.state;
    auto& main = m_c.main;
    ShowAll(main.shanImage, false);
    ShowAll(main.first, false);

    // The fourth packet's room value is the table's; it is stored as a signed 32-bit number.
    const wire::SettlementView last(m_buffer[kSheets - 1]);
    // The value is read as signed 32-bit before widening, so a value with the top bit set becomes
    // negative.
    const auto roomValue = static_cast<std::int64_t>(static_cast<std::int32_t>(last.RoomValue()));
    // Bid times room value is the base of bomb and hand scores: a bid of 3 in a room of 100 gives
    // a unit of 300.
    const std::int64_t unit = static_cast<std::int64_t>(state.StandingBid) * roomValue;
    for (int p = 0; p < kSheets; ++p) {
        AddLine(p, "房间条数：" + std::to_string(roomValue) + "金币");
        AddLine(p, "");
    }

    // Bomb lines go into every player's list, so this whole pass runs before the next one, and all
    // bomb lines then come before any hand lines in each list.
    for (const wire::Packet& packet : m_buffer) {
        const wire::SettlementView sheet(packet);
        Step([&] { ShowRemainingCards(sheet); });
        Step([&] { WriteBombLines(sheet, unit); });
    }
    for (const wire::Packet& packet : m_buffer) {
        const wire::SettlementView sheet(packet);
        Step([&] { WriteHandLines(sheet, roomValue, unit); });
        Step([&] { WriteTotals(sheet); });
        Step([&] { UpdateLabels(sheet); });
    }

    state.HandNumber = state.HandNumber == std::numeric_limits<int>::max() ? state.HandNumber : state.HandNumber + 1;
    m_hero.Num.AddItem(PadLeft(std::to_string(state.HandNumber), kHandNumberWidth));

    forms::CentreOver(m_score.form, main.form);
    // With QuickTimeout set, the sheets are written but the score window stays hidden.
    if (!state.QuickTimeout)
        m_score.form.Show();

    main.Sysmsg[0]->Clear();
    main.Sysmsg[0]->AddItem("请点击【继续】按钮继续游戏！");
    // Clearing the pressed flag is what lets ContinueClick act again.
    main.AnNiuPressed[forms::kBarStart] = false;
    state.HandInProgress = false;
    // ClearForNextHand resets the table only while this flag is false.
    state.TableCleared = false;
    main.Sysmsg[1]->Clear();
    main.Sysmsg[1]->AddItem("游戏将在15秒内开始");

    // Spectators get no ready countdown.
    if (!state.SpectatorMode)
        StartReadyCountdown();
    PlayEndOfHandEffect();
    m_records.WriteHandRecord(state.HandNumber);
}

void Settlement::ShowRemainingCards(const wire::SettlementView& sheet)
{
    const int p = SheetPosition(sheet);
    if (p == kLocal)
        return;
    auto& record = m_c.state.PlayerRecords[static_cast<std::size_t>(p)];
    // The count is clamped so that a larger count in the packet cannot overrun the record or the
    // slots.
    const int count = std::min<int>(sheet.CardCount(), rules::kMaxHandCards);
    auto& slots = m_c.places.positions[static_cast<std::size_t>(p)].CardSlot;
    for (int i = 0; i < count; ++i) {
        record.cards[static_cast<std::size_t>(i)] = sheet.Card(static_cast<std::size_t>(i));
        slots[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i);
    }
    record.count = static_cast<std::int16_t>(count);
    m_c.controls.ArrangeHand(p, count);
}

void Settlement::WriteBombLines(const wire::SettlementView& sheet, std::int64_t unit)
{
    const int p = SheetPosition(sheet);
    const auto& tally = m_c.state.Bombs;
    auto write = [&](const std::string& label, rules::PlayType type) {
        // Each other player loses weight times unit, and the bomb's owner gains kBombGainFactor
        // times that: a weight of 2 with a unit of 300 is −600 for each of the others.
        const std::int64_t loss = rules::BombWeight(type) * unit;
        for (int q = 0; q < kSheets; ++q) {
            if (q == p)
                AddLine(q, label + "  ：+" + std::to_string(rules::kBombGainFactor * loss));
            else
                AddLine(q, label + "  ：- " + std::to_string(loss));
        }
    };
    // There is one line for each size and row in which player p holds at least one bomb. The play
    // type is Bomb5 + size, so the bomb types must follow Bomb5 in size order.
    for (int size = 0; size < state::kBombSizes; ++size)
        for (int row = 0; row < kListedRows; ++row)
            if (tally.bombs[static_cast<std::size_t>(size)][static_cast<std::size_t>(row)][static_cast<std::size_t>(p)]
                >= 1)
                write(std::string(kBombLabels[static_cast<std::size_t>(size)]) + RowLabel(row),
                    static_cast<rules::PlayType>(static_cast<int>(rules::PlayType::Bomb5) + size));
    if (tally.jokerBomb[static_cast<std::size_t>(p)] >= 1)
        write(std::string(kJokerBombLabel), rules::PlayType::JokerBomb);
}

void Settlement::WriteHandLines(const wire::SettlementView& sheet, std::int64_t roomValue, std::int64_t unit)
{
    const auto& state = m_c.state;
    const int p = SheetPosition(sheet);
    AddLine(p, " ");
    // The cap line appears only when the packet's flag is set.
    if (sheet.BombCapReached())
        AddLine(p, "8炸封顶");
    AddLine(p, "");
    // The running bomb score is stored in units of the room value.
    AddLine(p, "炮总得分：" + std::to_string(state.RunningScore[static_cast<std::size_t>(p)] * roomValue));
    AddLine(p, "");
    const std::uint8_t role = sheet.Role();
    if (role == static_cast<std::uint8_t>(wire::HandRole::Landlord))
        AddLine(p, "地主叫分" + std::to_string(state.StandingBid));
    else if (role == static_cast<std::uint8_t>(wire::HandRole::Farmer))
        AddLine(p, " ");
    // Any other role byte is neither side: no hand-score line.
    if (role == static_cast<std::uint8_t>(wire::HandRole::Landlord)
        || role == static_cast<std::uint8_t>(wire::HandRole::Farmer)) {
        // With a unit of 300, the landlord's line reads 900 and a farmer's 300; " -" is added when
        // the player's side lost.
        const std::int64_t score = sheet.IsLandlord() ? kLandlordFactor * unit : unit;
        AddLine(p, std::string("本局得分") + (sheet.SideWon() ? "" : " -") + std::to_string(score));
    }
    AddLine(p, "");
    // Only the player who showed his hand gets the multiplier; the other sheets get a blank line.
    if (state.HandShown)
        AddLine(p, state.ShownHandPosition == p ? "摊牌： 倍数×" + std::to_string(sheet.ShowHandMultiplier()) : " ");
}

void Settlement::WriteTotals(const wire::SettlementView& sheet)
{
    auto& state = m_c.state;
    const int p = SheetPosition(sheet);
    const auto at = static_cast<std::size_t>(p);
    const double beforeTax = sheet.TotalBeforeTax();
    const std::uint8_t result = sheet.Result();
    const bool won = result == static_cast<std::uint8_t>(wire::HandResult::Won);
    const bool lost = result == static_cast<std::uint8_t>(wire::HandResult::Lost);
    if (won)
        AddLine(p, "总分：" + NumberText(beforeTax) + "金币");
    else if (lost)
        AddLine(p, (beforeTax != 0 ? "总分：- " : "总分： ") + NumberText(beforeTax) + "金币");
    else
        AddLine(p, "平局");
    AddLine(p, "-----------");

    const double total = sheet.FinalTotal();
    const std::string text = NumberText(total);
    ui::ListBox& grade = *m_hero.Grade[at];
    // Only a won result adds to the cumulative score; a lost or any other result subtracts the
    // after-tax total.
    if (won) {
        AddLine(p, "");
        AddLine(p, "扣税3%");
        AddLine(p, "");
        AddLine(p, "总分：" + text + "金币");
        // The final line also goes to the player's second list.
        AddLine(p + kSheets, "最终分：" + text + "金币");
        grade.AddItem(text);
        state.CumulativeScore[at] += total;
    } else {
        AddLine(p, "");
        AddLine(p, "");
        AddLine(p, "");
        const std::string line = (total != 0 ? "总分：- " : "总分： ") + text + "金币";
        AddLine(p, line);
        AddLine(p + kSheets, line);
        grade.AddItem(total != 0 ? "-" + text : text);
        state.CumulativeScore[at] -= total;
    }
    m_hero.sunScore[at]->SetCaption(NumberText(state.CumulativeScore[at]));
}

void Settlement::UpdateLabels(const wire::SettlementView& sheet)
{
    const int p = SheetPosition(sheet);
    const auto at = static_cast<std::size_t>(p);
    auto& profile = m_c.state.Profiles[at];
    const double total = sheet.FinalTotal();
    if (sheet.Result() == static_cast<std::uint8_t>(wire::HandResult::Won)) {
        // Coins change only for a won or lost result; the counters saturate.
        profile.wins = Incremented(profile.wins);
        profile.coins += total;
    } else if (sheet.Result() == static_cast<std::uint8_t>(wire::HandResult::Lost)) {
        profile.losses = Incremented(profile.losses);
        profile.coins -= total;
    }
    // The server's coins never go below nothing; neither do the labels'.
    if (!(profile.coins >= 0))
        profile.coins = 0;

    const std::string level = LevelName(sheet.Level());
    // A level outside 1..40 leaves the label as it was.
    if (!level.empty()) {
        m_c.main.Level[at]->SetCaption(level);
        m_c.main.Level[at]->BringToFront();
    }
    m_c.main.Cash[at]->SetCaption(
        NumberText(profile.coins) + (sheet.Currency() == wire::kCurrencyCoins ? "金币" : "金条"));
}

void Settlement::StartReadyCountdown()
{
    auto& clock = m_c.state.clock;
    clock.SetOn(CountdownKind::Ready, true);
    clock.Countdown = kReadySeconds;
    ShowClock(m_c);
}

void Settlement::PlayEndOfHandEffect()
{
    // The local player's own packet says whether he won.
    bool won = false;
    for (const wire::Packet& packet : m_buffer) {
        const wire::SettlementView sheet(packet);
        const auto seat = static_cast<std::uint8_t>(sheet.Seat() & wire::kSeatBitsMask);
        // The last matching packet decides; when none matches, won stays false and the lost effect
        // plays.
        if (seat == m_c.state.LocalSeat() && rules::IsSeatBit(seat))
            won = sheet.Result() == static_cast<std::uint8_t>(wire::HandResult::Won);
    }
    m_sounds.PlayEffect(won ? sound::Effect::HandWon : sound::Effect::HandLost);
}

void Settlement::ContinueClick()
{
    auto& state = m_c.state;
    auto& main = m_c.main;
    // The flag is set by an earlier click or by the time-out, and only ShowSheets clears it.
    if (main.AnNiuPressed[forms::kBarStart])
        return;
    UseContinueButton();
    main.OK[kLocal]->SetVisible(true);
    main.OK[kLocal]->BringToFront();
    state.clock.SetOn(CountdownKind::Ready, false);
    HideClock(m_c);
    ClearForNextHand();
    // The continue answer goes out only when no hand has started meanwhile.
    if (!state.HandInProgress) {
        wire::Packet answer(wire::Command::ContinueOrLeave);
        answer.SetByte(wire::offset::kSeat, state.LocalSeat());
        answer.SetByte(wire::offset::kChoice, static_cast<std::uint8_t>(wire::ContinueChoice::Continue));
        m_link.SendPacket(answer);
    }
}

void Settlement::ReadyTimeOut()
{
    HideClock(m_c);
    // The button is marked used only when the table is still uncleared; the time-out itself sends
    // nothing here.
    if (!m_c.state.TableCleared)
        UseContinueButton();
    ClearForNextHand();
}

void Settlement::UseContinueButton()
{
    m_c.LoadGif(*m_c.main.AnNiu[forms::kBarStart], m_c.tables.BarButtonRes[kContinueUsedPicture]);
    m_c.main.AnNiuPressed[forms::kBarStart] = true;
}

void Settlement::ClearForNextHand()
{
    // This guard makes the reset happen once per settlement; ShowSheets sets the flag back to
    // false.
    if (m_c.state.TableCleared)
        return;
    m_link.ResetTable();
    m_link.ResetHandData();
    m_c.state.TableCleared = true;
}

void Settlement::AddLine(int list, std::string line)
{
    // at() checks the list index and throws on a bad one, which Step catches for the steps it
    // runs.
    m_score.State.at(static_cast<std::size_t>(list))->AddItem(std::move(line));
}

} // namespace qfpy::hand
