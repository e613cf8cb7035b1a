/*
 * Removes each banned word from a line by ReplaceAll with an empty string, in table order, so text
 * joined by one removal is checked against the later words.
 */
#include "chat/filter.h"

#include "chat/chat_text.h"

namespace qfpy::chat {

const std::array<std::string_view, kBannedWordCount> kBannedWords = {
    "毛泽东",
    "邓小平",
    "江泽民",
    "胡锦涛",
    "法轮功",
    "他妈的",
    "她妈的",
    "它妈的",
    "王八蛋",
    "王八",
    "淫",
    "色情",
    "裸聊",
    "fuck",
    "shit",
};

std::string FilterChatText(std::string_view text)
{
    std::string filtered(text);
    for (std::string_view word : kBannedWords)
        filtered = ReplaceAll(filtered, word, "");
    return filtered;
}

} // namespace qfpy::chat
