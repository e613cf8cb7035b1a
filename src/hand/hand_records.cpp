/*
 * Keeps the per-hand score sheets in an INI file and drives the records and history windows.
 * WriteHandRecord stores each score list of a hand under that hand's section, as a count key and
 * one key per line, and LoadHandRecord reads them back into the lists. The constructor wires the
 * history window's clicks so that the number column and the grade columns select and scroll
 * together, and a double click opens that row's sheet. TableLeft empties both windows, zeroes the
 * cumulative scores and the hand number, and deletes the file.
 */
#include "hand/hand_records.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "session/ini_file.h"

namespace qfpy::hand {

namespace {

// HandRecordSection(7) gives "juNum:7".
constexpr std::string_view kSectionPrefix = "juNum:";
// An empty line in the file is loaded as this single space, and short lists are padded with it.
constexpr std::string_view kBlankLine = " ";

// The whole-number part of a count as written, cut to 0 .. kMaxRecordLines; text that is no
// number counts 0.
int LineCount(std::string_view text)
{
    // A leading '+' is dropped because from_chars does not accept it; a '-' is left for from_chars
    // to parse.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return 0;
    // Examples: "+12" gives 12, "-5" gives 0, "7abc" gives 7 because only the leading digits are
    // read, "abc" gives 0, and a number too large for long long gives kMaxRecordLines.
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error == std::errc::result_out_of_range)
        return text.front() == '-' ? 0 : kMaxRecordLines;
    if (error != std::errc())
        return 0;
    return static_cast<int>(std::clamp<long long>(value, 0, kMaxRecordLines));
}

} // namespace

std::string HandRecordSection(int handNumber)
{
    return std::string(kSectionPrefix) + std::to_string(handNumber);
}

std::string CountKey(int list)
{
    // CountKey(2) is "count( 2 )", and LineKey(2, 5) is "count( 2 )( 5 )".
    return "count( " + std::to_string(list) + " )";
}

std::string LineKey(int list, int line)
{
    return CountKey(list) + "( " + std::to_string(line) + " )";
}

HandRecords::HandRecords(HandTable& view, platform::Platform& platform, forms::ScoreForm& score, forms::HeroForm& hero)
    : m_c(view)
    , m_platform(platform)
    , m_score(score)
    , m_hero(hero)
{
    // Clicking the picture on either window hides that window.
    hero.Image1.onClick = [this](const ui::MouseEvent&) { m_hero.form.Hide(); };
    m_score.Image1.onClick = [this](const ui::MouseEvent&) { m_score.form.Hide(); };
    hero.Num.onClick = [this](const ui::MouseEvent&) { NumClick(); };
    hero.Num.onDoubleClick = [this](const ui::MouseEvent&) { NumDoubleClick(); };
    // Each grade column captures its own index, so its clicks select by, and open, that column's
    // row.
    for (std::size_t k = 0; k < hero.Grade.size(); ++k) {
        const int column = static_cast<int>(k);
        hero.Grade[k]->onClick = [this, column](const ui::MouseEvent&) { GradeClick(column); };
        hero.Grade[k]->onDoubleClick = [this, column](const ui::MouseEvent&) { GradeDoubleClick(column); };
    }
    auto& bar = m_c.main.AnNiu;
    bar[forms::kBarRecord]->onClick = [this](const ui::MouseEvent&) { ToggleScore(); };
    bar[forms::kBarHistory]->onClick = [this](const ui::MouseEvent&) { ToggleHero(); };
    bar[forms::kBarRules]->onClick = [this](const ui::MouseEvent&) { OpenRules(); };
}

std::string HandRecords::RecordPath() const
{
    session::IniFile ini;
    // The record file lives in the data folder; the INI helper is used here only to build the full
    // name.
    ini.SetPath(m_platform.DataFolder(), kHandRecordFile);
    return ini.INIFileName();
}

void HandRecords::WriteHandRecord(int handNumber)
{
    // One rewrite of the file for the whole record: a sheet is some hundred keys.
    std::vector<std::pair<std::string, std::string>> keys;
    for (int i = 0; i < kRecordLists; ++i) {
        const ui::ListBox& list = *m_score.State.at(static_cast<std::size_t>(i));
        // The count key comes before the lines, because LoadHandRecord needs the count to know how
        // many line keys to read.
        keys.emplace_back(CountKey(i), std::to_string(list.ListCount()));
        for (int j = 0; j < list.ListCount(); ++j)
            keys.emplace_back(LineKey(i, j), list.Items()[static_cast<std::size_t>(j)]);
    }
    session::IniFile ini;
    ini.SetINIFileName(RecordPath());
    ini.WriteIniKeys(HandRecordSection(handNumber), keys);
}

void HandRecords::TableLeft()
{
    auto& hero = m_hero;
    auto& score = m_score;
    hero.Num.Clear();
    for (ui::ListBox* grade : hero.Grade)
        grade->Clear();
    for (ui::Label* total : hero.sunScore)
        total->SetCaption("");
    for (ui::ListBox* list : score.State)
        list->Clear();
    m_c.state.CumulativeScore.fill(0);
    hero.form.Hide();
    score.form.Hide();
    // The rows and the record file start again, and so do the hand numbers: row k of the records
    // panel stays hand k + 1, whose record its double click loads.
    m_c.state.HandNumber = 0;
    std::error_code error;
    // The error code keeps a missing file from throwing; either way, the file is gone afterwards.
    std::filesystem::remove(m_platform.DataFolder() + "/" + std::string(kHandRecordFile), error);
}

void HandRecords::LoadHandRecord(int handNumber)
{
    // Hand numbers start at 1, so 0 or less loads nothing and the lists keep what they show.
    if (handNumber <= 0)
        return;
    session::IniFile ini;
    ini.SetINIFileName(RecordPath());
    const session::IniSectionKeys record = ini.GetIniSection(HandRecordSection(handNumber));
    for (int i = 0; i < kRecordLists; ++i) {
        const std::string count = record.GetIniKey(CountKey(i));
        // A list with no count key ends the load: the lists before it are already replaced, while
        // it and those after it keep their lines.
        if (count.empty())
            return;
        const int lines = LineCount(count);
        ui::ListBox& list = *m_score.State.at(static_cast<std::size_t>(i));
        // The list is grown with blank lines or cut from its end to exactly the stored count
        // before its lines are set.
        while (list.ListCount() < lines)
            list.AddItem(std::string(kBlankLine));
        for (int j = list.ListCount() - 1; j >= lines; --j)
            list.RemoveItem(j);
        for (int j = 0; j < lines; ++j) {
            std::string text = record.GetIniKey(LineKey(i, j));
            list.SetItem(j, text.empty() ? std::string(kBlankLine) : std::move(text));
        }
    }
}

void HandRecords::HeroLoad()
{
    auto& hero = m_hero;
    hero.form.SetWindowState(ui::WindowState::Normal);
    forms::CentreOver(hero.form, m_c.main.form);
    // The hand numbers scroll with the totals, so that a row shows one hand.
    hero.Num.SetTopIndex(hero.Num.ListCount() - 1);
    for (ui::ListBox* grade : hero.Grade)
        grade->SetTopIndex(grade->ListCount() - 1);
}

void HandRecords::SelectRow(int row, int topRow)
{
    auto& hero = m_hero;
    for (ui::ListBox* list : hero.Grade) {
        // Every column takes the same selected row and top row, so a row lines up across the
        // number list and the grade lists.
        list->SetListIndex(row);
        list->SetTopIndex(topRow);
    }
    hero.Num.SetListIndex(row);
    hero.Num.SetTopIndex(topRow);
}

void HandRecords::NumClick()
{
    SelectRow(m_hero.Num.ListIndex(), m_hero.Num.TopIndex());
}

void HandRecords::GradeClick(int column)
{
    const ui::ListBox& grade = *m_hero.Grade.at(static_cast<std::size_t>(column));
    SelectRow(grade.ListIndex(), grade.TopIndex());
}

void HandRecords::NumDoubleClick()
{
    // Row k is hand k + 1, since the hand numbers restart with the rows in TableLeft.
    ShowHand(m_hero.Num.ListIndex() + 1);
}

void HandRecords::GradeDoubleClick(int column)
{
    ShowHand(m_hero.Grade.at(static_cast<std::size_t>(column))->ListIndex() + 1);
}

void HandRecords::ShowHand(int handNumber)
{
    LoadHandRecord(handNumber);
    auto& score = m_score.form;
    forms::CentreOver(score, m_c.main.form);
    score.Show();
    score.BringToFront();
}

void HandRecords::ToggleScore()
{
    auto& score = m_score.form;
    if (score.Visible()) {
        score.Hide();
        return;
    }
    forms::CentreOver(score, m_c.main.form);
    // The current hand's sheet is loaded each time the window opens, so it shows the newest
    // record.
    LoadHandRecord(m_c.state.HandNumber);
    score.Show();
}

void HandRecords::ToggleHero()
{
    auto& hero = m_hero.form;
    if (hero.Visible()) {
        hero.Hide();
        return;
    }
    HeroLoad();
    hero.Show();
}

void HandRecords::OpenRules()
{
    const std::string path = m_platform.ProgramFolder() + "/" + std::string(kRulesPage);
    std::error_code error;
    // The browser opens only when the rules page exists as a regular file; otherwise nothing
    // happens.
    if (std::filesystem::is_regular_file(path, error))
        m_platform.OpenFileInBrowser(path);
}

} // namespace qfpy::hand
