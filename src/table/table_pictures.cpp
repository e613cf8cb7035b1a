#include "table/table_pictures.h"

namespace qfpy::table {

namespace {

// An entry of a picture table; a number from outside the table shows nothing.
template <std::size_t N> int Entry(const std::array<int, N>& table, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return 0;
    return table[static_cast<std::size_t>(index)];
}

} // namespace

TablePictures::TablePictures(
    const platform::ResourceStore& resources, forms::MainForm& main, forms::ScoreForm& score, forms::HeroForm& hero)
    : m_resources(resources)
    , m_main(main)
    , m_score(score)
    , m_hero(hero)
    , m_tables(BuildImageTables(false))
{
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
