/*
 * Counts the cards played this hand by rank and draws the counter panel from those counts. Each
 * event method updates m_played, m_lastPlayer, m_mayMiss or m_dealing and then calls Show, so the
 * panel is always redrawn from the current state. Toggle also writes the shown flag to the
 * settings file that the constructor reads. Unseen works out each column's number as the rank's
 * total, less the local hand, less the cards played.
 */
#include "hand/card_counter.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <string>

#include "session/ini_file.h"

namespace qfpy::hand {

namespace {

constexpr int kLocal = 0;
constexpr int kCardsPerRank = 8;
constexpr int kCardsPerJoker = 2;

} // namespace

CardCounter::CardCounter(HandTable& view, platform::Platform& platform, forms::AssistControls& controls)
    : m_c(view)
    , m_platform(platform)
    , m_controls(controls)
{
    session::IniFile ini;
    ini.SetINIFileName(SettingsPath());
    // Any value other than "1", a missing key included, leaves the panel hidden.
    m_shown = ini.GetIniKey(kSettingsSection, kCounterKey) == "1";
}

std::string CardCounter::SettingsPath() const
{
    session::IniFile ini;
    ini.SetPath(m_platform.ProgramFolder(), kSettingsFile);
    return ini.INIFileName();
}

void CardCounter::Toggle()
{
    m_shown = !m_shown;
    session::IniFile ini;
    ini.SetINIFileName(SettingsPath());
    ini.WriteIniKey(kSettingsSection, kCounterKey, m_shown ? "1" : "0");
    Show();
}

void CardCounter::BeginDeal()
{
    m_dealing = true;
    Show();
}

void CardCounter::OnHandStart()
{
    m_dealing = false;
    m_played = {};
    m_lastPlayer = -1;
    m_mayMiss = false;
    Show();
}

void CardCounter::Refresh()
{
    Show();
}

void CardCounter::OnPlay(const wire::PlayView& play)
{
    const int p = m_c.PositionOf(play.Seat());
    // A pass leaves m_lastPlayer unchanged, so the play to beat stays the same.
    if (!play.IsPass()) {
        m_lastPlayer = p;
        // At most kMaxPlayCards cards are read. Ranks outside the counted range are skipped, so
        // they never index m_played.
        const int n = std::min<int>(play.CardCount(), rules::kMaxPlayCards);
        for (int i = 0; i < n; ++i) {
            const int rank = rules::Rank(play.Card(static_cast<std::size_t>(i)));
            if (rank >= rules::kLowestRank && rank <= rules::kHighestRank)
                ++m_played[static_cast<std::size_t>(rank)];
        }
    }
    // The next seat leads: the trick is over.
    if (play.TurnKind() == static_cast<std::uint8_t>(wire::TurnKind::Lead))
        m_lastPlayer = -1;
    Show();
}

void CardCounter::LinkRestoredInHand()
{
    m_mayMiss = true;
    Show();
}

void CardCounter::HandReset()
{
    m_dealing = false;
    m_played = {};
    m_lastPlayer = -1;
    m_mayMiss = false;
    Show();
}

int CardCounter::Unseen(int rank) const
{
    if (rank < rules::kLowestRank || rank > rules::kHighestRank)
        return 0;
    int held = 0;
    for (rules::CardCode c : std::as_const(m_c.state.PlayerRecords[kLocal]).Hand())
        held += rules::Rank(c) == rank ? 1 : 0;
    // Ranks above kRankTwo are the jokers, with 2 of each. Example: holding two 7s with three 7s
    // played gives 8 − 2 − 3 = 3. The max keeps the result from going below 0.
    const int total = rank > rules::kRankTwo ? kCardsPerJoker : kCardsPerRank;
    return std::max(0, total - held - m_played[static_cast<std::size_t>(rank)]);
}

void CardCounter::LayOut()
{
    m_controls.LayOut(m_c.state.UiScale);
    Show();
}

void CardCounter::Show()
{
    auto& k = m_controls;
    k.JiPaiPanel.SetVisible(m_shown);
    if (m_shown)
        k.JiPaiPanel.BringToFront();
    // Counts show only while the panel is shown and no plays may have been missed. Otherwise
    // JiPaiNote is shown instead.
    const bool counts = m_shown && !m_mayMiss;
    for (int i = 0; i < forms::kCounterColumns; ++i) {
        const auto at = static_cast<std::size_t>(i);
        k.JiPaiRank[at]->SetVisible(counts);
        k.JiPaiCount[at]->SetVisible(counts);
        // Column i shows rank kLowestRank + i. Its caption stays blank while a deal is in
        // progress.
        k.JiPaiCount[at]->SetCaption(m_dealing ? "" : std::to_string(Unseen(rules::kLowestRank + i)));
        if (counts) {
            k.JiPaiRank[at]->BringToFront();
            k.JiPaiCount[at]->BringToFront();
        }
    }
    k.JiPaiNote.SetVisible(m_shown && m_mayMiss);
    if (m_shown && m_mayMiss)
        k.JiPaiNote.BringToFront();
}

} // namespace qfpy::hand
