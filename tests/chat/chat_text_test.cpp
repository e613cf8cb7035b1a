// The word filter and the character-wise cutting of lines for the history and the ticker.
#include <gtest/gtest.h>

#include "chat/chat_text.h"
#include "chat/filter.h"
#include "chat/phrases.h"

namespace qfpy::chat {
namespace {

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(FilterChatText, RemovesEveryBannedWordExactly)
{
    const struct {
        const char* name;
        std::string text;
        std::string want;
    } cases[] = {
        {"clean line", "甲说道： 大家好", "甲说道： 大家好"},
        {"every occurrence", "shit, shit and shit", ",  and "},
        {"letter case counts", "Shit FUCK fuck", "Shit FUCK "},
        {"longer word first: no stem left over", "你这个王八蛋", "你这个"},
        {"the stem alone", "王八", ""},
        {"one character among others", "淫色情裸聊", ""},
        {"only banned words becomes empty", "法轮功他妈的她妈的它妈的毛泽东邓小平江泽民胡锦涛fuckshit", ""},
        {"a removal does not rescan what it joined", "fu" + std::string("shit") + "ck", "fuck"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FilterChatText(c.text), c.want);
    }
}

TEST(FilterChatText, OverlappingPairsAreOrderedLongestFirst)
{
    // A later word never contains an earlier one (it could never match).
    for (std::size_t i = 0; i < kBannedWords.size(); ++i)
        for (std::size_t j = i + 1; j < kBannedWords.size(); ++j)
            EXPECT_EQ(kBannedWords[j].find(kBannedWords[i]), std::string_view::npos)
                << kBannedWords[j] << " holds the earlier " << kBannedWords[i];
}

TEST(HistoryPieces, CutsAtFortyFourColumnsCountingTwoForWideCharacters)
{
    // 60 wide characters: 22 + 22 + 16, the later pieces with a leading space.
    const std::vector<std::string> pieces = HistoryPieces(Repeat("中", 60));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], Repeat("中", 22));
    EXPECT_EQ(pieces[1], ' ' + Repeat("中", 22));
    EXPECT_EQ(pieces[2], ' ' + Repeat("中", 16));

    const struct {
        const char* name;
        std::string line;
        std::vector<std::string> want;
    } cases[] = {
        {"empty line", "", {""}},
        {"exactly 44 narrow", Repeat("a", 44), {Repeat("a", 44)}},
        {"45 narrow", Repeat("a", 45), {Repeat("a", 44), " a"}},
        // 43 narrow columns, then a wide one makes 45: the piece ends after it, nothing is cut.
        {"a wide character past the edge stays whole", Repeat("a", 43) + "中b", {Repeat("a", 43) + "中", " b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HistoryPieces(c.line), c.want);
    }
}

TEST(ChatText, CountsCharactersNotBytes)
{
    EXPECT_EQ(FirstCharacters(Repeat("中", 60), kTickerCharacters), Repeat("中", 45));
    EXPECT_EQ(DropCharacters("你对乙说 ：hi", 6), "hi");
    EXPECT_EQ(CharacterCount("你对乙说 ："), 6u);
    // A stray byte is one character of its own: nothing runs past the text.
    EXPECT_EQ(CharacterCount("a\xE4"), 2u);
    EXPECT_EQ(FirstCharacters("\xE4\xB8", 1), "\xE4");
    EXPECT_EQ(ReplaceAll("甲甲说道： 甲", "甲", "你"), "你你说道： 你");
    EXPECT_EQ(ReplaceAll("abc", "", "你"), "abc");
    EXPECT_EQ(TrimSpaces("   "), "");
    EXPECT_EQ(TrimSpaces("  你对乙说 ： "), "你对乙说 ：");
}

TEST(PhraseCount, ReadsLeadingDigitsCapped)
{
    EXPECT_EQ(PhraseCount("12"), 12);
    EXPECT_EQ(PhraseCount("3x"), 3);
    EXPECT_EQ(PhraseCount("x3"), 0);
    EXPECT_EQ(PhraseCount(""), 0);
    EXPECT_EQ(PhraseCount("99999999999999999999"), kMaxPhrases);
}

} // namespace
} // namespace qfpy::chat
