// Relayed lines: the names and "你" in the shown line, the filter, the history pieces, the
// ticker's two lines, the chat button's blink, and what is dropped.
#include <gtest/gtest.h>

#include "chat_fixture.h"

namespace qfpy::chat::testing {
namespace {

// Each case is delivered in turn to the same fixture, so the newest history entry and the newer
// ticker line both belong to the packet just delivered.
TEST_F(ChatFixture, LinesAreShownWithNamesAndYou)
{
    const struct {
        const char* name;
        Packet packet;
        std::string want;
    } cases[] = {
        {"own public line", Line(0, "甲说道： hello"), "你说道： hello"},
        {"own name inside the own line", Line(0, "甲说道： 甲乙丙"), "你说道： 你乙丙"},
        {"another's public line keeps names", Line(1, "乙说道： 甲你好"), "乙说道： 甲你好"},
        {"own private line to the left", Line(0, "走吧", 1), "你对乙说道： 走吧"},
        {"private line from the left to us", Line(1, "走吧", 0), "乙对你说道： 走吧"},
        {"private line between others", Line(2, "嗯", 3), "丙对丁说道： 嗯"},
        {"filtered", Line(3, "丁说道： shit happens"), "丁说道：  happens"},
        {"system line is not filtered", Line(-1, "shit 系统"), "shit 系统"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Seat 0 is the one whose name the expectations turn into "你"; a seat of -1 builds a
        // system line, and a third argument builds a private line to that seat.
        Deliver(c.packet);
        ASSERT_FALSE(History().empty());
        EXPECT_EQ(History().back(), c.want);
        EXPECT_EQ(Ticker(1), c.want);
    }
}

TEST_F(ChatFixture, TheChatButtonBlinksForOthersLinesOnly)
{
    const struct {
        const char* name;
        Packet packet;
        bool blinks;
    } cases[] = {
        {"own line", Line(0, "甲说道： a"), false},
        {"system line", Line(-1, "通知"), false},
        {"another player's line", Line(2, "丙说道： b"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Deliver(c.packet);
        // The blink state is read straight after delivery, before any time passes.
        EXPECT_EQ(client.session.pump.BlinkOn, c.blinks);
        // The blink runs out before the next case, so each case starts from rest, as the final
        // check confirms after the last one.
        RunFor(4000); // eight changes of picture, 400 ms apart
    }
    EXPECT_FALSE(client.session.pump.BlinkOn);
}

TEST_F(ChatFixture, ALongLineTakesThreeHistoryEntriesAnd45TickerCharacters)
{
    // Sixty characters become pieces of 22, then a space and 22, then a space and 16, so 22 + 22 +
    // 16 = 60 text characters.
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "中";
    const auto before = History().size();
    Deliver(Line(-1, text));
    ASSERT_EQ(History().size(), before + 3);
    EXPECT_EQ(CharacterCount(History()[before]), 22u);
    EXPECT_EQ(CharacterCount(History()[before + 1]), 23u); // a space and 22
    EXPECT_EQ(CharacterCount(History()[before + 2]), 17u); // a space and 16
    // The ticker line keeps only 45 of the 60 characters.
    EXPECT_EQ(CharacterCount(Ticker(1)), 45u);
}

TEST_F(ChatFixture, TheTickerKeepsTheTwoNewestLines)
{
    // Both ticker lists start empty, so the first line fills only the older slot.
    main.Sysmsg[0]->Clear();
    main.Sysmsg[1]->Clear();
    Deliver(Line(-1, "一"));
    EXPECT_EQ(Ticker(0), "一");
    EXPECT_EQ(Ticker(1), "");
    Deliver(Line(-1, "二"));
    EXPECT_EQ(Ticker(0), "一");
    EXPECT_EQ(Ticker(1), "二");
    Deliver(Line(-1, "三"));
    EXPECT_EQ(Ticker(0), "二");
    EXPECT_EQ(Ticker(1), "三");
    // Each ticker list still holds a single entry, so shifting replaces its text rather than
    // appending to it.
    EXPECT_EQ(main.Sysmsg[0]->ListCount(), 1);
    EXPECT_EQ(main.Sysmsg[1]->ListCount(), 1);
}

TEST_F(ChatFixture, LinesThatNameNoSeatAreDropped)
{
    const struct {
        const char* name;
        std::uint8_t seat;
        std::uint8_t addressee;
    } cases[] = {
        {"two sender bits", 3, 0},
        {"sender bits in the high half only read as a system line", 0x30, 0},
        {"addressee with two bits", 2, 6},
        {"addressee beyond the four seats", 2, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = History().size();
        Packet p = wire::ChatBuilder().Seat(c.seat).Addressee(c.addressee).Text("x说道： y").Build();
        Deliver(p);
        // The sender's low four bits name a seat, so those lines must be dropped, while a zero low
        // half reads as a system line shown unchanged.
        if (c.seat & 0x0F)
            EXPECT_EQ(History().size(), before);
        else
            EXPECT_EQ(History().back(), "x说道： y");
        // A dropped line must leave `ended` unset.
        EXPECT_FALSE(ended.has_value());
    }
    // A private line to a seat nobody holds.
    state.Profiles[3].nickname.clear();
    const auto before = History().size();
    Deliver(Line(1, "hi", 3));
    EXPECT_EQ(History().size(), before);
}

TEST_F(ChatFixture, TextEndsAtTheFieldWhateverItsBytes)
{
    // No zero byte anywhere, and a lead byte in the last text byte: the line is the field's
    // 199 bytes and one replacement for the cut character.
    Packet p = wire::ChatBuilder().Seat(0).Build();
    for (std::size_t at = 16; at < 215; ++at)
        p.SetByte(at, 'a');
    p.SetByte(215, 0xD6);
    // These bytes lie past the text field, and none of them may reach the line.
    for (std::size_t at = 216; at < 260; ++at)
        p.SetByte(at, 'b');
    Deliver(p);
    EXPECT_FALSE(ended.has_value());
    std::string joined;
    // The line fills the last five history entries, and every piece after the first begins with a
    // space that `substr(1)` drops before joining.
    for (std::size_t i = History().size() - 5; i < History().size(); ++i)
        joined += History()[i].substr(i == History().size() - 5 ? 0 : 1);
    EXPECT_EQ(joined, std::string(199, 'a') + "?");
}

} // namespace
} // namespace qfpy::chat::testing
