#pragma once

// The records of the hands settled since the client started. After every settlement the eight
// lists of the score board are saved into "info.lz" in the program's folder (the user's data
// folder when that is not writable), one section per hand ("juNum:<hand number>"), and the
// records panel Hero keeps a row per hand with its number and each player's final total.
// Double-clicking a row of the panel, or the score button of the bar, loads a hand's sheets back
// into the score board and shows it.
//
// A section holds, for each list i = 0..7 of the score board, its number of lines under
// "count( i )" and line j under "count( i )( j )", with exactly those blanks.

#include <string>
#include <string_view>

#include "hand/hand_context.h"

namespace qfpy::hand {

inline constexpr std::string_view kHandRecordFile = "info.lz";
// The rules page bar button 7 opens, beside the program.
inline constexpr std::string_view kRulesPage = "rules.html";
// Lists of the score board: the four sheets, then their final lines.
inline constexpr int kRecordLists = 2 * state::kPositions;
// A record names at most this many lines per list; a larger count (a damaged file) is cut to
// it. A sheet of every bomb there is stays far below.
inline constexpr int kMaxRecordLines = 256;

// "juNum:3" for hand 3.
std::string HandRecordSection(int handNumber);
// "count( 4 )".
std::string CountKey(int list);
// "count( 4 )( 0 )".
std::string LineKey(int list, int line);

class HandRecords {
public:
    // Wires the records panel (its rows, its close button) and the score board's close button,
    // and the bar's score, records and rules buttons.
    // The record file lies in `platform`'s program folder; the rules page opens in its browser.
    HandRecords(HandTable& view, platform::Platform& platform, forms::ScoreForm& score, forms::HeroForm& hero);
    HandRecords(const HandRecords&) = delete;
    HandRecords& operator=(const HandRecords&) = delete;

    // Saves the eight lists of the score board as the record of hand `handNumber`. Keys that
    // are there already are replaced; nothing is removed.
    void WriteHandRecord(int handNumber);
    // The table was left: the records panel, the score board's lists, the running totals and
    // the hand numbers start again, and the record file goes.
    void TableLeft();
    // Loads the record of hand `handNumber` into the score board. Hand 0 loads nothing; so does
    // a missing section. The load stops at the first list without a count key (that list and the
    // later ones keep what they show); a missing line reads as " ".
    void LoadHandRecord(int handNumber);

    // The records panel comes up: centred over the table, every column scrolled so that its
    // last row is the top visible row.
    void HeroLoad();
    // A click on the hand numbers or on a player's column selects that row in every column.
    void NumClick();
    void GradeClick(int column);
    // A double click shows that hand's sheets (no row selected: the board as it is).
    void NumDoubleClick();
    void GradeDoubleClick(int column);

    // Bar button 5: the latest hand's sheets, shown centred over the table; hidden when shown.
    void ToggleScore();
    // Bar button 6: the records panel, shown centred over the table; hidden when shown.
    void ToggleHero();
    // Bar button 7: the rules page in the system's browser, when it is there.
    void OpenRules();

private:
    std::string RecordPath() const;
    // Selects `row` in every column and scrolls each to `topRow`.
    void SelectRow(int row, int topRow);
    void ShowHand(int handNumber);

    HandTable& m_c;
    platform::Platform& m_platform;
    forms::ScoreForm& m_score;
    forms::HeroForm& m_hero;
};

} // namespace qfpy::hand
