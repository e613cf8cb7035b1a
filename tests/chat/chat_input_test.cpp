// Sending: typed lines with Enter and the send button, the 800 ms limit, private lines by the
// avatars, the one-Backspace removal of the prefix, quick phrases and the side windows.
#include <gtest/gtest.h>

#include "chat_fixture.h"

namespace qfpy::chat::testing {
namespace {

using ui::Key;

// Decoded fields of one sent chat packet, so each test compares plain values instead of reading
// the packet itself.
struct ChatFields {
    int list;
    int item;
    int addressee;
    int marker;
    std::string text;
};

// Reads a sent packet through wire::ChatView. It also checks, as a side expectation, that every
// line the client writes carries the local seat bit.
ChatFields Fields(const Packet& p)
{
    const wire::ChatView v(p);
    EXPECT_EQ(v.Seat(), hand::testing::kLocalSeat);
    return {v.PhraseList(), v.PhraseItem(), v.Addressee(), v.ListMarker(), v.Text()};
}

TEST_F(ChatFixture, EnterSendsTheTypedLineWithTheOwnName)
{
    Type("hello 大家");
    Press(Key::Enter);
    const auto sent = SentChat();
    ASSERT_EQ(sent.size(), 1u);
    const ChatFields f = Fields(sent[0]);
    EXPECT_EQ(f.text, "甲说道： hello 大家");
    EXPECT_EQ(f.list, 0);
    EXPECT_EQ(f.item, 0);
    EXPECT_EQ(f.addressee, 0);
    EXPECT_EQ(f.marker, 0);
    EXPECT_EQ(main.Chat.Text(), "");
}

// Each case leaves nothing to send once spaces and a bare private prefix are taken away. Enter
// still spends the send permission, and only kChatIntervalMs of virtual time gives it back.
TEST_F(ChatFixture, NothingToSendSendsNothingButUsesThePermission)
{
    const struct {
        const char* name;
        bool prefix;
        std::string typed;
    } cases[] = {
        {"empty box", false, ""},
        {"only spaces", false, "   "},
        {"the bare prefix", true, ""},
        {"the prefix with spaces around", true, "  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prefix) {
            Click(*main.Tou[1]);
            // The leading space with an empty typed part gives the "prefix with spaces around"
            // case. With a non-empty typed part it is the prefix followed by spaces.
            Type(" " + main.Chat.Text() + c.typed);
        } else {
            Type(c.typed);
        }
        const std::string before = main.Chat.Text();
        Press(Key::Enter);
        EXPECT_TRUE(SentChat().empty());
        // A refused empty line leaves the box exactly as typed, unlike the too-fast case below,
        // which clears it.
        EXPECT_EQ(main.Chat.Text(), before);
        EXPECT_FALSE(chat.CanSend);
        RunFor(kChatIntervalMs);
        EXPECT_TRUE(chat.CanSend);
        // Each case ends with the box and the private prefix reset, so the next case starts with
        // no leftover prefix.
        main.Chat.SetText("");
        chat.PrivatePrefix.clear();
    }
}

TEST_F(ChatFixture, TypedLinesGoOutAtMostOncePer800Ms)
{
    Type("one");
    Press(Key::Enter);
    // 100 ms after "one" is still inside the 800 ms window, so "two" is refused.
    RunFor(100);
    Type("two");
    Press(Key::Enter); // too soon: the notice, the box cleared, nothing sent
    EXPECT_EQ(main.Chat.Text(), "");
    ASSERT_FALSE(History().empty());
    EXPECT_EQ(History().back(), kTooFastNotice);
    // The history is scrolled so that its last entry, the notice, is the one shown.
    EXPECT_EQ(client.talk.Text1.TopIndex(), client.talk.Text1.ListCount() - 1);
    Type("three");
    Click(*main.AnNiu[forms::kBarSend]); // the send button knows no limit
    auto sent = SentChat();
    // "two" was dropped, not queued: only "one" and "three" reach the server.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Fields(sent[0]).text, "甲说道： one");
    EXPECT_EQ(Fields(sent[1]).text, "甲说道： three");

    // Enter on an empty box uses the permission up: a line typed at once gets the notice.
    RunFor(kChatIntervalMs);
    // This first Enter on the empty box comes after the window has passed, so it is the one that
    // takes the permission.
    Press(Key::Enter);
    Type("four");
    Press(Key::Enter);
    EXPECT_TRUE(SentChat().empty());
    EXPECT_EQ(History().back(), kTooFastNotice);
    EXPECT_EQ(main.Chat.Text(), "");
    // An empty box at a refused Enter adds no notice.
    const auto entries = History().size();
    Press(Key::Enter);
    EXPECT_EQ(History().size(), entries);
}

TEST_F(ChatFixture, SpectatorsSendNothingByEnter)
{
    // In spectator mode Enter leaves both the typed text and the permission untouched.
    state.SpectatorMode = true;
    Type("hi");
    Press(Key::Enter);
    EXPECT_TRUE(SentChat().empty());
    EXPECT_TRUE(chat.CanSend);
    EXPECT_EQ(main.Chat.Text(), "hi");
}

TEST_F(ChatFixture, AnAvatarStartsAPrivateLineAndAnotherReplacesItsPrefix)
{
    Click(*main.Tou[1]);
    EXPECT_EQ(main.Chat.Text(), "你对乙说 ：");
    // The caret goes to 6, the character count of the prefix "你对乙说 ：". Characters are counted, not
    // GBK or UTF-8 bytes.
    EXPECT_EQ(main.Chat.SelStart(), 6);
    EXPECT_EQ(main.form.Focus(), &main.Chat);
    Type(main.Chat.Text() + "走吧");
    Click(*main.Tou[2]);
    // Another avatar swaps only the prefix and keeps the typed "走吧". The caret moves to 8, the end
    // of the line (6 + 2).
    EXPECT_EQ(main.Chat.Text(), "你对丙说 ：走吧");
    EXPECT_EQ(main.Chat.SelStart(), 8);
    EXPECT_EQ(chat.PrivateSeat, SeatOf(2));
    Press(Key::Enter);
    const auto sent = SentChat();
    ASSERT_EQ(sent.size(), 1u);
    const ChatFields f = Fields(sent[0]);
    // A private line goes out as the bare text after the prefix, with no name, and the seat goes
    // in the addressee field. The prefix is dropped afterwards.
    EXPECT_EQ(f.text, "走吧");
    EXPECT_EQ(f.addressee, SeatOf(2));
    EXPECT_TRUE(chat.PrivatePrefix.empty());
    EXPECT_EQ(main.Chat.Text(), "");
}

TEST_F(ChatFixture, AvatarsOfEmptySeatsAndOutsideASessionStartNothing)
{
    // An empty nickname marks the seat as empty, so its avatar starts no private line.
    state.Profiles[3].nickname.clear();
    Click(*main.Tou[3]);
    EXPECT_EQ(main.Chat.Text(), "");
    state.SessionActive = false;
    Click(*main.Tou[1]);
    EXPECT_EQ(main.Chat.Text(), "");
}

TEST_F(ChatFixture, APrivatePrefixWithNoAddresseeComposesTheWholeLine)
{
    Click(*main.Tou[1]);
    // With the addressee seat cleared, the prefix stays in the text. "你" is replaced by the own
    // name, and the line goes out with addressee 0.
    chat.PrivateSeat = 0;
    Type(main.Chat.Text() + "hi");
    Press(Key::Enter);
    const auto sent = SentChat();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Fields(sent[0]).text, "甲对乙说 ：hi");
    EXPECT_EQ(Fields(sent[0]).addressee, 0);
}

TEST_F(ChatFixture, OneBackspaceInsideThePrefixRemovesAllOfIt)
{
    Click(*main.Tou[3]);
    const std::string prefix = main.Chat.Text();
    // The caret at the end of the prefix: the view deletes one character, the chat the rest.
    main.Chat.UserEdited(prefix + "快", 6);
    Press(Key::Backspace);
    // The view's own deletion of "：" arrives as this edit with the caret at 5. The chat then
    // strips the remaining five prefix characters, leaving caret 1 after "快".
    main.Chat.UserEdited("你对丁说 快", 5);
    EXPECT_EQ(main.Chat.Text(), "快");
    EXPECT_EQ(main.Chat.SelStart(), 1);
    EXPECT_TRUE(chat.PrivatePrefix.empty());
    EXPECT_EQ(chat.PrivateSeat, 0);

    // Past the prefix a Backspace is an ordinary one.
    Click(*main.Tou[3]);
    // Clicking the avatar again puts a prefix before the "快" already there. Here the caret sits
    // past the prefix, so the chat leaves the Backspace to the view.
    main.Chat.UserEdited(main.Chat.Text() + "ab", 8);
    Press(Key::Backspace);
    main.Chat.UserEdited("你对丁说 ：快a", 7);
    EXPECT_EQ(main.Chat.Text(), "你对丁说 ：快a");
    EXPECT_FALSE(chat.PrivatePrefix.empty());

    // At the very start a Backspace deletes nothing; the next typed character stays.
    main.Chat.UserEdited("你对丁说 ：快a", 0);
    Press(Key::Backspace);
    main.Chat.UserEdited("x你对丁说 ：快a", 1);
    EXPECT_EQ(main.Chat.Text(), "x你对丁说 ：快a");
}

TEST_F(ChatFixture, PhrasesGoByListAndNumber)
{
    Click(main.imgword2);
    ASSERT_TRUE(client.phrases.form.Visible());
    EXPECT_TRUE(client.phrases.List2.Visible());
    EXPECT_FALSE(client.phrases.List1.Visible());
    EXPECT_EQ(client.phrases.List2.Items(), kList2);
    // UserSelected takes a zero-based row, so row 1 of list 2 is "合作愉快". It is sent as item 2
    // below.
    client.phrases.List2.UserSelected(1);
    client.phrases.List2.onDoubleClick({});
    Click(main.imgword1);
    client.phrases.List1.UserSelected(0);
    client.phrases.List1.onDoubleClick({});
    EXPECT_FALSE(client.phrases.form.Visible());

    const auto sent = SentChat();
    ASSERT_EQ(sent.size(), 2u);
    // Packets come out in picking order, so the list-2 phrase chosen first is sent[0].
    const ChatFields second = Fields(sent[0]);
    EXPECT_EQ(second.list, 2);
    EXPECT_EQ(second.item, 2);
    EXPECT_EQ(second.marker, 97);
    EXPECT_EQ(second.text, "甲说道： 合作愉快");
    const ChatFields first = Fields(sent[1]);
    EXPECT_EQ(first.list, 1);
    EXPECT_EQ(first.item, 1);
    EXPECT_EQ(first.marker, 0);
    // A phrase goes out with the own name and the "说道： " form, the same as a typed line.
    EXPECT_EQ(first.text, "甲说道： 大家好！");
}

TEST_F(ChatFixture, APhraseOnAPrivatePrefixGoesToTheAddresseeAlone)
{
    Click(*main.Tou[2]);
    Click(main.imgword1);
    client.phrases.List1.UserSelected(2);
    client.phrases.List1.onDoubleClick({});
    const auto sent = SentChat();
    ASSERT_EQ(sent.size(), 1u);
    const ChatFields f = Fields(sent[0]);
    EXPECT_EQ(f.text, "打得好！");
    EXPECT_EQ(f.addressee, SeatOf(2));
    EXPECT_EQ(main.Chat.Text(), "");
}

TEST(ChatPhraseFile, AMissingOrDamagedFileLeavesTheListsEmpty)
{
    const struct {
        const char* name;
        std::optional<std::string> file;
    } cases[] = {
        {"missing", std::nullopt},
        {"count is no number", std::string("[Phrase1]\r\nnum=many\r\n1=hi\r\n")},
        {"no sections", std::string("\xff\xfe garbage \r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The harness is built without the fixture's phrase file, so each case writes its own file
        // or none.
        ChatHarness h(1.0, false);
        if (c.file)
            WriteGbkFile(h.platform.programFolder + "/chat.ini", *c.file);
        h.Click(h.main.imgword1);
        EXPECT_EQ(h.client.phrases.List1.ListCount(), 0);
        EXPECT_EQ(h.client.phrases.List2.ListCount(), 0);
        // A double click on an empty list must send nothing.
        h.client.phrases.List1.onDoubleClick({});
        EXPECT_TRUE(h.SentChat().empty());
    }
}

TEST_F(ChatFixture, ThePhraseTabsOpenSwitchAndCloseThePhraseWindow)
{
    client.talk.form.Show();
    Click(main.imgword1);
    auto& w = client.phrases;
    // Opening the phrase window hides the history window. The two are not shown together.
    EXPECT_FALSE(client.talk.form.Visible());
    EXPECT_TRUE(w.form.Visible());
    EXPECT_TRUE(w.form.Topmost());
    EXPECT_EQ(w.form.Left(), main.form.Left() + 307); // 30 % of 1024
    EXPECT_EQ(w.form.Top(), main.form.Top() + 507); // 66 % of 768
    Click(main.imgword2);
    EXPECT_TRUE(w.form.Visible());
    EXPECT_TRUE(w.List2.Visible());
    EXPECT_FALSE(w.List1.Visible());
    // Clicking the tab of the list already shown closes the window instead of switching.
    Click(main.imgword2);
    EXPECT_FALSE(w.form.Visible());
    Click(main.imgword1);
    Click(w.Label1);
    EXPECT_FALSE(w.form.Visible());
}

TEST(ChatSideWindows, SmallScreensPlaceThemFromTheScreenCorner)
{
    ChatHarness h(hand::testing::kSmallScale);
    h.Click(*h.main.AnNiu[forms::kBarChat]);
    const auto& talk = h.client.talk.form;
    EXPECT_TRUE(talk.Visible());
    EXPECT_EQ(talk.Left(), 176); // 22 % of 800
    EXPECT_EQ(talk.Top(), 360); // 60 % of 600
    // At the small scale the window is narrower than 300.
    EXPECT_LT(talk.Width(), 300);
}

TEST_F(ChatFixture, TheHistoryWindowTogglesAndClosesByAltThenC)
{
    auto& talk = client.talk;
    Click(*main.AnNiu[forms::kBarChat]);
    EXPECT_TRUE(talk.form.Visible());
    // Lbchat toggles the history window both ways.
    Click(main.Lbchat);
    EXPECT_FALSE(talk.form.Visible());
    Click(main.Lbchat);
    EXPECT_TRUE(talk.form.Visible());
    Click(talk.Label1);
    EXPECT_FALSE(talk.form.Visible());

    const struct {
        const char* name;
        std::vector<ui::Key> keys;
        bool closed;
    } cases[] = {
        {"Alt then C", {Key::Alt, Key::C}, true},
        {"C then Alt", {Key::C, Key::Alt}, true},
        {"another key between", {Key::Alt, Key::Down, Key::C}, false},
        {"C alone", {Key::C}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        talk.form.Show();
        talk.form.SetFocus(&talk.Text1);
        talk.form.KeyDown({Key::Escape}); // clears what an earlier case left
        for (ui::Key k : c.keys)
            talk.form.KeyDown({k});
        // Alt and C close the window in either order. Any other key between them resets the pair.
        EXPECT_EQ(!talk.form.Visible(), c.closed);
    }
}

TEST_F(ChatFixture, TheHistoryIsEmptiedAtAKeyOnceItHoldsMoreThan100Entries)
{
    for (int i = 0; i < 101; ++i)
        client.talk.Text1.AddItem("x");
    // 101 entries is more than 100, so the next key on the table empties the history.
    Press(Key::Enter); // an Enter on an empty box: a key like any other here
    EXPECT_EQ(client.talk.Text1.ListCount(), 0);
    for (int i = 0; i < 100; ++i)
        client.talk.Text1.AddItem("x");
    // Exactly 100 entries is not over the limit, so the history stays.
    Press(Key::Down);
    EXPECT_EQ(client.talk.Text1.ListCount(), 100);
}

TEST_F(ChatFixture, ATableClickAndTheHideKeyCloseTheChatWindows)
{
    Click(main.imgword1);
    // A click on the table surface Pic1 closes the phrase window.
    Click(main.Pic1);
    EXPECT_FALSE(client.phrases.form.Visible());
    Click(*main.AnNiu[forms::kBarChat]);
    main.form.SetFocus(&main.Chat);
    // F1 with the input box focused hides the history window and minimises the table.
    Press(Key::F1);
    EXPECT_FALSE(client.talk.form.Visible());
    EXPECT_EQ(main.form.GetWindowState(), ui::WindowState::Minimized);
}

} // namespace
} // namespace qfpy::chat::testing
