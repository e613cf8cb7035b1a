#pragma once

// The pictures the session and the hand put on the table through the image tables: bar buttons,
// ready marks, portraits.

#include "forms/main_form.h"
#include "platform/platform.h"
#include "table/image_tables.h"

namespace qfpy::table {

class TablePictures {
public:
    TablePictures(const platform::ResourceStore& resources, forms::MainForm& main, forms::ScoreForm& score,
        forms::HeroForm& hero);

    // Builds the tables for the table's scale.
    void Load(bool smallScreen);
    const ImageTables& Tables() const { return m_tables; }

    // Entry `entry` of the button-bar table on bar button `button`.
    void ShowBarButton(int button, int entry);
    void LoadReadyMark(int position, int mark);
    // The portrait in the avatar pictures of the table, the score panel and the records panel.
    void ShowAvatar(int position, int portrait);

private:
    const platform::ResourceStore& m_resources;
    forms::MainForm& m_main;
    forms::ScoreForm& m_score;
    forms::HeroForm& m_hero;
    ImageTables m_tables;
};

} // namespace qfpy::table
