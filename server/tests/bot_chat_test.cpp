/*
 * Checks three things: how the GBK quick-phrase file is read into two lists, how a phrase is
 * picked for each occasion, and how a player's own public chat line is recognized. Test text is
 * written in UTF-8 and converted to GBK first, because the parser reads GBK bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/bot_chat.h"
#include "wire/gbk.h"

namespace qfpy::server {
namespace {

PhraseLists Parse(const std::string& utf8)
{
    const std::vector<std::uint8_t> gbk = wire::Utf8ToGbk(utf8);
    return ParsePhraseFile(gbk);
}

// Per the expectations, section names match regardless of case and phrases come in key order, not
// file order, trimmed of spaces. A count of "1x" keeps one phrase, keys past the count are
// ignored, and the later [Phrase1] with num=9 does not replace the first list.
TEST(PhraseFile, ReadsBothListsByCountAndNumber)
{
    const PhraseLists lists = Parse("; our phrases\r\n[phrase1]\r\nnum = 3\r\n1= 大家好 \r\n3=再见\r\n2=快点\r\n"
                                    "[Phrase2]\nnum=1x\n1=合作愉快\n2=not counted\n"
                                    "[Phrase1]\nnum=9\n");
    EXPECT_EQ(lists[0], (std::vector<std::string>{"大家好", "快点", "再见"}));
    EXPECT_EQ(lists[1], (std::vector<std::string>{"合作愉快"}));
}

TEST(PhraseFile, DamagedFilesGiveWhatCouldBeRead)
{
    // Each case gives raw bytes and the expected size of the first list; the second list must stay
    // empty every time.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t list1;
    } cases[] = {
        {"empty", {}, 0},
        {"no number", wire::Utf8ToGbk("[Phrase1]\nnum=many\n1=a\n"), 0},
        {"a missing key is an empty phrase", wire::Utf8ToGbk("[Phrase1]\nnum=2\n2=b\n"), 2},
        {"a count past the byte", wire::Utf8ToGbk("[Phrase1]\nnum=100000\n"), 255},
        // A lead byte whose trail byte reads as "]" stays inside its character.
        {"trail bytes like brackets", {'[', 0x81, ']', ']', '\n', 'n', 'u', 'm', '=', '1', '\n'}, 0},
        {"cut-off lead byte", {'[', 'P', 'h', 'r', 'a', 's', 'e', '1', ']', '\n', 'n', 'u', 'm', '=', '1', 0xB0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PhraseLists lists = ParsePhraseFile(c.bytes);
        EXPECT_EQ(lists[0].size(), c.list1);
        EXPECT_TRUE(lists[1].empty());
    }
    // A file that cannot be opened gives empty lists, not an error.
    EXPECT_TRUE(ReadPhraseFile("/nonexistent/chat.ini")[0].empty());
}

TEST(PhraseFile, TheShippedFileHoldsEveryPhraseTheComputerPlayersSay)
{
    const PhraseLists lists = ReadPhraseFile(QFPY_SHIPPED_CHAT_INI);
    ASSERT_GE(lists[0].size(), 12u);
    ASSERT_GE(lists[1].size(), 12u);
    for (const auto& list : lists)
        for (const std::string& phrase : list)
            EXPECT_FALSE(phrase.empty());
    for (auto occasion :
        {BotChatOccasion::Greeting, BotChatOccasion::Bomb, BotChatOccasion::WonHand, BotChatOccasion::LongWait}) {
        const auto phrase = BotPhraseFor(lists, occasion, "电脑一");
        ASSERT_TRUE(phrase);
        // The text is the name, "说道： " and the phrase; list and number count from 1, hence the -
        // 1u.
        EXPECT_EQ(phrase->text, "电脑一说道： " + lists[phrase->list - 1u][phrase->number - 1u]);
        EXPECT_TRUE(IsOwnPublicLine(phrase->text, "电脑一"));
    }
    // With no phrases loaded, no occasion yields a phrase.
    EXPECT_FALSE(BotPhraseFor({}, BotChatOccasion::Greeting, "电脑一"));
}

TEST(IsOwnPublicLine, OnlyTheSendersOwnNameAndSaid)
{
    // A line is the sender's own only when it starts with exactly the sender's name followed by
    // "说道： " with its space; an empty message after that still counts.
    EXPECT_TRUE(IsOwnPublicLine("甲说道： hi", "甲"));
    EXPECT_TRUE(IsOwnPublicLine("甲说道： ", "甲"));
    EXPECT_FALSE(IsOwnPublicLine("乙说道： hi", "甲"));
    EXPECT_FALSE(IsOwnPublicLine("甲说道：hi", "甲")); // no space
    EXPECT_FALSE(IsOwnPublicLine("甲乙说道： hi", "甲"));
    EXPECT_FALSE(IsOwnPublicLine("hi", "甲"));
    EXPECT_FALSE(IsOwnPublicLine("说道： hi", "甲"));
    // A name GBK cannot hold reaches the clients with "?" in its place, and they compose with it.
    EXPECT_TRUE(IsOwnPublicLine("a?说道： x", "a\xF0\x9F\x98\x80"));
}

} // namespace
} // namespace qfpy::server
