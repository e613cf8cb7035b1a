// The hand records: every settled hand's sheets saved in "info.lz" under its number, loaded back
// into the score board by the records panel's rows and the bar's score button; the records
// panel's clicks; the rules button; and leaving the table, which forgets all of it.

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hand/hand_records.h"
#include "session/ini_file.h"
#include "settlement_fixture.h"

namespace qfpy::hand::testing {
namespace {

namespace fs = std::filesystem;
using Sheets = std::array<Lines, kRecordLists>;

// What a loaded list shows of a saved one: blanks around a line are lost, a line left empty
// comes back as one blank.
Lines AsLoaded(const Lines& saved)
{
    Lines lines;
    for (const std::string& line : saved) {
        const std::size_t first = line.find_first_not_of(' ');
        lines.push_back(first == std::string::npos ? " " : line.substr(first, line.find_last_not_of(' ') - first + 1));
    }
    return lines;
}

Sheets AsLoaded(const Sheets& saved)
{
    Sheets sheets;
    for (std::size_t i = 0; i < saved.size(); ++i)
        sheets[i] = AsLoaded(saved[i]);
    return sheets;
}

struct HandRecordsTest : ::testing::Test, SettlementFixture {
    HandRecords& records = client.hand.records;
    forms::HeroForm& hero = client.hero;
    forms::ScoreForm& score = client.score;

    fs::path RecordFile() const { return fs::path(platform.programFolder) / "info.lz"; }
    std::string FileText() const
    {
        std::ifstream in(RecordFile(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    Sheets AllSheets() const
    {
        Sheets sheets;
        for (int i = 0; i < kRecordLists; ++i)
            sheets[static_cast<std::size_t>(i)] = Sheet(i);
        return sheets;
    }
    void FillSheets(const Lines& lines)
    {
        for (ui::ListBox* list : score.State) {
            list->Clear();
            for (const std::string& line : lines)
                list->AddItem(line);
        }
    }
    // Hand `k` settled, position 0 losing 100 x k; its sheets as settled.
    Sheets SettleHand(int k)
    {
        outcomes[0].beforeTax = outcomes[0].total = 100u * static_cast<unsigned>(k);
        Settle();
        return AllSheets();
    }
    // Left button input on the control's middle, through its form.
    static void Click(ui::Control& control)
    {
        const int x = control.FormLeft() + control.Width() / 2;
        const int y = control.FormTop() + control.Height() / 2;
        control.GetForm().MouseDown(ui::MouseButton::Left, x, y);
        control.GetForm().MouseUp(ui::MouseButton::Left, x, y);
    }
    static void DoubleClick(ui::Control& control)
    {
        Click(control);
        const int x = control.FormLeft() + control.Width() / 2;
        const int y = control.FormTop() + control.Height() / 2;
        control.GetForm().MouseDoubleClick(ui::MouseButton::Left, x, y);
        control.GetForm().MouseUp(ui::MouseButton::Left, x, y);
    }
    void PressBar(int button) { main.AnNiu[static_cast<std::size_t>(button)]->onClick({}); }
    bool CentredOverTable(const ui::Form& form) const
    {
        const ui::Form& table = main.form;
        return form.Left() == table.Left() + (table.Width() - form.Width()) / 2
            && form.Top() == table.Top() + (table.Height() - form.Height()) / 2;
    }
};

TEST_F(HandRecordsTest, ASettledSheetIsSavedAsItsCountAndItsLines)
{
    const Sheets saved = SettleHand(1);
    ASSERT_EQ(saved[0].size(), 15u);
    ASSERT_EQ(saved[0][2], " ");

    // The keys in order with their exact blanks; a line of one blank is a blank value.
    const std::string file = FileText();
    EXPECT_NE(file.find("[juNum:1]\r\ncount( 0 )=15\r\ncount( 0 )( 0 )="), std::string::npos);
    EXPECT_NE(file.find("\r\ncount( 0 )( 2 )= \r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\ncount( 0 )( 14 )="), std::string::npos);
    EXPECT_EQ(file.find("count( 0 )( 15 )"), std::string::npos);
    EXPECT_NE(file.find("\r\ncount( 7 )=1\r\ncount( 7 )( 0 )="), std::string::npos);
    session::IniFile ini;
    ini.SetPath(platform.programFolder, "info.lz");
    const session::IniSectionKeys record = ini.GetIniSection("juNum:1");
    for (int i = 0; i < kRecordLists; ++i) {
        const Lines& lines = saved[static_cast<std::size_t>(i)];
        EXPECT_EQ(record.GetIniKey(CountKey(i)), std::to_string(lines.size()));
        for (std::size_t j = 0; j < lines.size(); ++j)
            EXPECT_EQ(record.GetIniKey(LineKey(i, static_cast<int>(j))), lines[j] == " " ? "" : lines[j]);
    }

    // Loaded into lists of 20 lines, each keeps exactly the lines of its record.
    FillSheets(Lines(20, "old"));
    records.LoadHandRecord(1);
    EXPECT_EQ(AllSheets(), AsLoaded(saved));
    EXPECT_EQ(Sheet(0)[2], " ");
}

TEST_F(HandRecordsTest, EachHandHasItsOwnSection)
{
    const Sheets first = SettleHand(1);
    const Sheets second = SettleHand(5);
    ASSERT_NE(first, second);
    const std::string file = FileText();
    EXPECT_LT(file.find("[juNum:1]"), file.find("[juNum:2]"));

    records.LoadHandRecord(1);
    EXPECT_EQ(AllSheets(), AsLoaded(first));
    records.LoadHandRecord(2);
    EXPECT_EQ(AllSheets(), AsLoaded(second));
}

TEST_F(HandRecordsTest, NoRecordLeavesTheBoardAsItIs)
{
    FillSheets({"shown"});
    records.LoadHandRecord(1); // no file yet
    const Sheets settled = SettleHand(1);
    records.LoadHandRecord(0);
    records.LoadHandRecord(9); // no such section
    EXPECT_EQ(AllSheets(), settled);
}

TEST_F(HandRecordsTest, ALoadStopsAtTheFirstListWithoutACount)
{
    session::IniFile ini;
    ini.SetPath(platform.programFolder, "info.lz");
    ini.WriteIniKey("juNum:4", CountKey(0), "2.9"); // the whole number counts
    ini.WriteIniKey("juNum:4", LineKey(0, 0), "甲"); // line 1 missing
    ini.WriteIniKey("juNum:4", CountKey(1), "1");
    ini.WriteIniKey("juNum:4", LineKey(1, 0), "  乙 丙  ");
    ini.WriteIniKey("juNum:4", CountKey(3), "1"); // list 2 has no count: list 3 is never read
    ini.WriteIniKey("juNum:4", LineKey(3, 0), "丁");
    FillSheets({"a", "b", "c"});

    records.LoadHandRecord(4);
    EXPECT_EQ(Sheet(0), (Lines{"甲", " "}));
    EXPECT_EQ(Sheet(1), (Lines{"乙 丙"}));
    for (int i = 2; i < kRecordLists; ++i)
        EXPECT_EQ(Sheet(i), (Lines{"a", "b", "c"})) << i;
}

TEST_F(HandRecordsTest, RowsOfTheRecordsPanelSelectTogetherAndShowTheirHand)
{
    std::array<Sheets, 4> hands;
    for (int k = 1; k <= 3; ++k)
        hands[static_cast<std::size_t>(k)] = SettleHand(k);
    EXPECT_EQ(hero.Grade[0]->Items(), (Lines{"-100", "-200", "-300"}));
    score.form.Hide();
    FillSheets({});

    // A click on the second hand number selects the second row of every column.
    hero.Num.UserSelected(1);
    Click(hero.Num);
    for (const ui::ListBox* grade : hero.Grade) {
        EXPECT_EQ(grade->ListIndex(), 1);
        EXPECT_EQ(grade->TopIndex(), hero.Num.TopIndex());
    }

    // Its double click loads hand 2 into the board, centred over the table and in front.
    const unsigned raised = score.form.RaiseCount();
    DoubleClick(hero.Num);
    EXPECT_EQ(AllSheets(), AsLoaded(hands[2]));
    EXPECT_TRUE(score.form.Visible());
    EXPECT_TRUE(CentredOverTable(score.form));
    EXPECT_GT(score.form.RaiseCount(), raised);

    // A player's column does the same for the others, scrolled alike.
    hero.Grade[2]->UserSelected(0);
    hero.Grade[2]->UserScrolled(0);
    Click(*hero.Grade[2]);
    EXPECT_EQ(hero.Num.ListIndex(), 0);
    for (const ui::ListBox* grade : hero.Grade) {
        EXPECT_EQ(grade->ListIndex(), 0);
        EXPECT_EQ(grade->TopIndex(), 0);
    }
    DoubleClick(*hero.Grade[2]);
    EXPECT_EQ(AllSheets(), AsLoaded(hands[1]));
}

TEST_F(HandRecordsTest, ADoubleClickWithNoRowShowsTheBoardAsItIs)
{
    SettleHand(1);
    score.form.Hide();
    FillSheets({"shown"});
    hero.Num.UserSelected(-1);
    DoubleClick(hero.Num);
    EXPECT_TRUE(score.form.Visible());
    EXPECT_EQ(Sheet(0), (Lines{"shown"}));
}

TEST_F(HandRecordsTest, TheScoreAndRecordsButtonsToggleTheirPanels)
{
    SettleHand(1);
    const Sheets latest = SettleHand(2);
    score.form.Hide();
    FillSheets({});

    PressBar(forms::kBarRecord);
    EXPECT_TRUE(score.form.Visible());
    EXPECT_TRUE(CentredOverTable(score.form));
    EXPECT_EQ(AllSheets(), AsLoaded(latest));
    PressBar(forms::kBarRecord);
    EXPECT_FALSE(score.form.Visible());

    // The records panel comes up centred with every column's last row on top.
    PressBar(forms::kBarHistory);
    EXPECT_TRUE(hero.form.Visible());
    EXPECT_TRUE(CentredOverTable(hero.form));
    for (const ui::ListBox* grade : hero.Grade)
        EXPECT_EQ(grade->TopIndex(), 1);
    EXPECT_EQ(hero.Num.TopIndex(), 1);
    PressBar(forms::kBarHistory);
    EXPECT_FALSE(hero.form.Visible());

    // The close buttons.
    PressBar(forms::kBarHistory);
    PressBar(forms::kBarRecord);
    Click(hero.Image1);
    Click(score.Image1);
    EXPECT_FALSE(hero.form.Visible());
    EXPECT_FALSE(score.form.Visible());
}

TEST_F(HandRecordsTest, TheRulesButtonOpensThePageBesideTheProgram)
{
    PressBar(forms::kBarRules);
    EXPECT_TRUE(platform.browserOpened.empty()); // no page: nothing opens

    const std::string page = platform.programFolder + "/rules.html";
    std::ofstream(page) << "<html></html>";
    PressBar(forms::kBarRules);
    EXPECT_EQ(platform.browserOpened, (std::vector<std::string>{page}));
}

TEST_F(HandRecordsTest, LeavingTheTableForgetsTheRecords)
{
    SettleHand(1);
    PressBar(forms::kBarHistory);
    ASSERT_TRUE(fs::exists(RecordFile()));
    ASSERT_FALSE(hero.ID[0]->Caption().empty());
    ASSERT_FALSE(hero.Tou[0]->GetPicture().IsNone());

    Guard([&] { client.exitDialog.cmdLeave.onClick({}); });
    EXPECT_FALSE(fs::exists(RecordFile()));
    EXPECT_FALSE(hero.form.Visible());
    EXPECT_FALSE(score.form.Visible());
    EXPECT_EQ(hero.Num.ListCount(), 0);
    for (int p = 0; p < state::kPositions; ++p) {
        const auto at = static_cast<std::size_t>(p);
        EXPECT_EQ(hero.Grade[at]->ListCount(), 0);
        EXPECT_EQ(hero.sunScore[at]->Caption(), "");
        EXPECT_EQ(hero.ID[at]->Caption(), "");
        EXPECT_TRUE(hero.Tou[at]->GetPicture().IsNone());
        EXPECT_EQ(state.CumulativeScore[at], 0);
    }
    // The next hand is hand 1 again, in row 1 and in the file.
    EXPECT_EQ(state.HandNumber, 0);
}

} // namespace
} // namespace qfpy::hand::testing
