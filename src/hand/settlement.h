#pragma once

// Command 9, the end of a hand: the server sends one packet per player, four in all. The first
// three only clear the sheets; with the fourth every remaining hand is shown face up, the result
// sheets of the score window are written, the coin and level labels and the running table of
// the records window are updated, the end-of-hand effect plays and the 15-second ready
// countdown starts. The continue button (bar button 2) and the countdown's expiry (CountdownExpiry)
// each send command 16 with byte 15 = 1; whichever comes first stops the other.

#include <array>
#include <functional>
#include <string>

#include "hand/hand_context.h"
#include "hand/hand_records.h"
#include "wire/packet.h"
#include "wire/views.h"

namespace qfpy::hand {

inline constexpr int kReadySeconds = 15;
inline constexpr int kLevels = 40;

// "第一级" .. "第四十级" for levels 1..40; empty outside.
std::string LevelName(int level);

class Settlement {
public:
    // The sheets are written into `score` and the running table into `hero`; the settled
    // hand's sheets are saved through `records`.
    Settlement(HandTable& view, HandLink& link, HandSounds& sounds, forms::ScoreForm& score, forms::HeroForm& hero,
        HandRecords& records);

    void OnSettlement(const wire::SettlementView& sheet);

    // The two ways to the next hand; both clear the table once (when the settlement left it
    // uncleared) through ClearForNextHand.
    // Bar button 2: continue to the next hand. Ignored while the button's pressed flag is set.
    void ContinueClick();
    // The ready countdown ran out: the clock goes, and the continue button is used as by a
    // click. The time-out's command 16 is the expiry's.
    void ReadyTimeOut();

    // The table was left: a settlement half received belongs to a hand that is gone.
    void TableLeft();
    // A new deal: sheets held from a hand whose settlement never completed are not this hand's.
    void NewHand();

    // Settlement packets of the hand held so far, one per seat (0..3 between hands).
    int Buffered() const { return m_count; }

private:
    struct Sheet;

    void ShowSheets();
    // Runs one step of the sheets; a step that fails leaves its lines out and the next runs.
    void Step(const std::function<void()>& step);
    int SheetPosition(const wire::SettlementView& sheet) const;
    void ShowRemainingCards(const wire::SettlementView& sheet);
    void WriteBombLines(const wire::SettlementView& sheet, std::int64_t unit);
    void WriteHandLines(const wire::SettlementView& sheet, std::int64_t roomValue, std::int64_t unit);
    void WriteTotals(const wire::SettlementView& sheet);
    void UpdateLabels(const wire::SettlementView& sheet);
    void StartReadyCountdown();
    void PlayEndOfHandEffect();
    void UseContinueButton();
    // `ResetTable` and `ResetHandData`, once after a settlement.
    void ClearForNextHand();
    void AddLine(int list, std::string line);

    HandTable& m_c;
    HandLink& m_link;
    HandSounds& m_sounds;
    forms::ScoreForm& m_score;
    forms::HeroForm& m_hero;
    HandRecords& m_records;
    std::array<wire::Packet, state::kPositions> m_buffer{};
    int m_count = 0;
};

} // namespace qfpy::hand
