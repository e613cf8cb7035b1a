/*
 * Reads both quick-phrase lists through session::IniFile: each section's count comes from
 * PhraseCount, then keys "1" up to that count.
 */
#include "chat/phrases.h"

#include "session/ini_file.h"

namespace qfpy::chat {

int PhraseCount(std::string_view num)
{
    int count = 0;
    for (char c : num) {
        if (c < '0' || c > '9')
            break;
        // Example: "12a" stops at 'a' and gives 12; "300" reaches 300 at its third digit and
        // returns 255.
        count = count * 10 + (c - '0');
        if (count >= kMaxPhrases)
            return kMaxPhrases;
    }
    return count;
}

PhraseLists ReadPhrases(const std::string& path)
{
    session::IniFile ini;
    ini.SetINIFileName(path);
    PhraseLists lists;
    for (int list = 0; list < kPhraseLists; ++list) {
        const session::IniSectionKeys keys = ini.GetIniSection("Phrase" + std::to_string(list + 1));
        const int count = PhraseCount(keys.GetIniKey("num"));
        for (int i = 1; i <= count; ++i)
            lists[static_cast<std::size_t>(list)].push_back(keys.GetIniKey(std::to_string(i)));
    }
    return lists;
}

} // namespace qfpy::chat
