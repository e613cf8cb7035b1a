#include "table/table_pictures.h"

#include "table/extra_pictures.h"

namespace qfpy::table {

namespace {

// An entry of a picture table; a number from outside the table shows nothing.
template <std::size_t N> int Entry(const std::array<int, N>& table, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return 0;
    return table[static_cast<std::size_t>(index)];
}

// The bars' own sizes, pixels; the window fit places the bottom bar by its height.
constexpr int kBarWidth = 1024;
constexpr int kTopBarHeight = 96;
constexpr int kBottomBarHeight = 117;
// The full card back; the dealt cards are drawn stretched at every scale.
constexpr int kDealtCardBack = 18;

} // namespace

TablePictures::TablePictures(
    const platform::ResourceStore& resources, forms::MainForm& main, forms::ScoreForm& score, forms::HeroForm& hero)
    : m_resources(resources)
    , m_main(main)
    , m_score(score)
    , m_hero(hero)
    , m_tables(BuildImageTables(false))
{
    // The table surface and its bars carry their pictures from the start: the window fit copies
    // the small felt into Pic1 on small screens and places the bottom bar by its height, and
    // nothing loads them later, so without this the table shows as a bare black window.
    LoadGifInto(m_resources, m_main.Pic1, kTableBackground);
    LoadGifInto(m_resources, m_main.Pic2, kTableBackgroundSmall);
    LoadGifInto(m_resources, m_main.imgDinglan, kTopBar);
    LoadGifInto(m_resources, m_main.imgDilan, kBottomBar);
    m_main.imgDinglan.Move(0, 0, kBarWidth, kTopBarHeight);
    m_main.imgDilan.Move(0, 0, kBarWidth, kBottomBarHeight);
    // The table's own pictures, which no game step loads: the turn clock, the landlord mark,
    // the advertisement frame, the location strip, the pack being dealt and the dealt cards'
    // backs. The layout places and sizes them.
    LoadGifInto(m_resources, m_main.Time_Img, kTurnClock);
    LoadGifInto(m_resources, m_main.imgDizhu, kLandlordMark);
    LoadGifInto(m_resources, m_main.Bird, kAdvertFrame);
    LoadGifInto(m_resources, m_main.imgLocation, kLocationStrip);
    LoadGifInto(m_resources, m_main.imgFaPai, kDealStack);
    for (ui::ImageControl* moving : m_main.imgCardMove)
        LoadGifInto(m_resources, *moving, kDealtCardBack);
    // The side panels' close buttons.
    LoadGifInto(m_resources, m_score.Image1, kCloseNormal);
    LoadGifInto(m_resources, m_hero.Image1, kCloseNormal);
}

void TablePictures::Load(bool smallScreen)
{
    m_tables = BuildImageTables(smallScreen);
}

void TablePictures::ShowBarButton(int button, int entry)
{
    if (button < 0 || static_cast<std::size_t>(button) >= m_main.AnNiu.size())
        return;
    LoadGifInto(m_resources, *m_main.AnNiu[static_cast<std::size_t>(button)], Entry(m_tables.BarButtonRes, entry));
}

void TablePictures::LoadReadyMark(int position, int mark)
{
    if (position < 0 || position >= forms::kPositions)
        return;
    LoadGifInto(m_resources, *m_main.OK[static_cast<std::size_t>(position)], Entry(m_tables.ReadyRes, mark));
}

void TablePictures::ShowAvatar(int position, int portrait)
{
    if (position < 0 || position >= forms::kPositions)
        return;
    const auto p = static_cast<std::size_t>(position);
    const int id = Entry(m_tables.AvatarRes, portrait);
    LoadGifInto(m_resources, *m_main.Tou[p], id);
    LoadGifInto(m_resources, *m_score.Tou[p], id);
    LoadGifInto(m_resources, *m_hero.Tou[p], id);
}

} // namespace qfpy::table
