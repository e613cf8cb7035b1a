/*
 * Tests IniFile, which reads and writes INI files as GBK bytes laid out the way Windows programs
 * leave them. Each fixture test gets a fresh folder from mkdtemp and an IniFile pointed at info.lz
 * inside it. Expected contents are built with FileBytes, which turns UTF-8 text into GBK and
 * appends raw bytes, so writes are checked byte for byte. The cases cover lookups that ignore case
 * and blanks, rewrites that leave other lines and their line ends alone, batch writes that must
 * match one-by-one writes, the 1023-byte value cut, deletes, refused names and values, whole-file
 * replacement that keeps permissions, and joining paths with a backslash.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "session/ini_file.h"
#include "wire/gbk.h"

namespace qfpy::session {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh folder per test, removed afterwards.
class IniFileTest : public ::testing::Test {
protected:
    // mkdtemp fills in the XXXXXX inside pattern's own buffer, so afterwards pattern names the
    // created folder; if the call fails, the test stops here in SetUp.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qfpy-ini-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ini.SetPath(folder.string(), "info.lz");
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path File() const { return folder / "info.lz"; }

    // Writes in binary so CR and LF bytes reach the file exactly as given, replacing anything
    // written earlier.
    void WriteFile(const Bytes& bytes) const
    {
        std::ofstream out(File(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    Bytes ReadFile() const
    {
        std::ifstream in(File(), std::ios::binary);
        // The extra parentheses stop this from being parsed as a function declaration.
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Used to check that a write leaves no stray file next to info.lz.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder;
    IniFile ini;
};

// Builds file bytes: ASCII and UTF-8 text in GBK, raw bytes as they are.
struct FileBytes {
    Bytes bytes;
    // Each call appends and returns the builder, so a whole file's bytes can be written as one
    // chain of calls.
    FileBytes& Text(std::string_view utf8)
    {
        const Bytes gbk = wire::Utf8ToGbk(utf8);
        bytes.insert(bytes.end(), gbk.begin(), gbk.end());
        return *this;
    }
    FileBytes& Raw(const Bytes& raw)
    {
        bytes.insert(bytes.end(), raw.begin(), raw.end());
        return *this;
    }
};

// Two-byte GBK characters whose trail byte is "[", "\" and "]".
const Bytes kTrailOpen = {0x81, 0x5B};
const Bytes kTrailBackslash = {0x81, 0x5C};
const Bytes kTrailClose = {0x81, 0x5D};
// Turns one of the GBK pairs above into UTF-8, so tests can name that character as a section or
// key.
std::string Utf8(const Bytes& gbk)
{
    return wire::GbkToUtf8(gbk);
}

// A file as a Windows program leaves it: CRLF, comments, odd spacing, GBK text, names in other
// cases, and no line end after the last line.
Bytes WindowsFile()
{
    // Besides the GBK text, this file holds a key before any section, a line with no '=', two keys
    // named "2", a blank line, a header with blanks inside its brackets and text after them, a
    // key, value and section built from the bracket and backslash trail bytes, and a last line
    // with no line end.
    return FileBytes{}
        .Text("; 快捷短语\r\n")
        .Text("orphan=before any section\r\n")
        .Text("[Phrase1]\r\n")
        .Text("num = 2\r\n")
        .Text("  1=  你好，请出牌 \r\n")
        .Text("; 注释\r\n")
        .Text("2=\t\"  quoted  \"\r\n")
        .Text("2=second of the same name\r\n")
        .Text("no equals sign here\r\n")
        .Text("\r\n")
        .Text("  [ PHRASE2 ] trailing\r\n")
        .Text("NUM=1\r\n")
        .Text("Key")
        .Raw(kTrailClose)
        .Text("=")
        .Raw(kTrailOpen)
        .Text(" value\r\n")
        .Text("[")
        .Raw(kTrailBackslash)
        .Text("]\r\n")
        .Text("k=v")
        .bytes;
}

// Every case is read both through GetIniKey and through GetIniSection. Section and key names match
// without regard to case and after trimming blanks. Of two equal keys, the first one wins. A
// missing section or key, a comment, a line without '=' and a key placed before the first header
// all read as empty.
TEST_F(IniFileTest, ReadsAFileWrittenOnWindows)
{
    WriteFile(WindowsFile());
    const struct {
        std::string section;
        std::string key;
        std::string want;
    } cases[] = {
        {"Phrase1", "num", "2"},
        {"phrase1", "NUM", "2"},
        {"Phrase1", "1", "你好，请出牌"},
        {"Phrase1", "2", "quoted"}, // enclosing quotes go, then the blanks inside them
        {" PHRASE1 ", " 1 ", "你好，请出牌"},
        {"Phrase2", "num", "1"},
        {"phrase2", "key" + Utf8(kTrailClose), Utf8(kTrailOpen) + " value"},
        {Utf8(kTrailBackslash), "K", "v"},
        {"Phrase1", "no equals sign here", ""},
        {"Phrase1", "; 注释", ""},
        {"", "orphan", ""},
        {"Phrase1", "Key" + Utf8(kTrailClose), ""}, // belongs to another section
        {"Phrase3", "num", ""},
        {"Phrase2", "missing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section + " / " + c.key);
        EXPECT_EQ(ini.GetIniKey(c.section, c.key), c.want);
        EXPECT_EQ(ini.GetIniSection(c.section).GetIniKey(c.key), c.want); // the section read at once
    }
}

// An existing key is rewritten in place under the file's own spelling. A new key goes after the
// last line of its section, before the next header. The file's last line gains a line end before
// anything is added after it. A new section is appended after a blank line. Every other byte stays
// as it was.
TEST_F(IniFileTest, RewriteChangesOnlyItsLinesAndKeepsCrLfAndComments)
{
    WriteFile(WindowsFile());
    ini.WriteIniKey("PHRASE1", "NUM", "3");
    ini.WriteIniKey("Phrase2", "新", "值");
    ini.WriteIniKey(Utf8(kTrailBackslash), "k2", "x");
    ini.WriteIniKey("Phrase3", "num", "0");
    const Bytes want = FileBytes{}
                           .Text("; 快捷短语\r\n")
                           .Text("orphan=before any section\r\n")
                           .Text("[Phrase1]\r\n")
                           .Text("num=3\r\n") // the file's spelling of the key
                           .Text("  1=  你好，请出牌 \r\n")
                           .Text("; 注释\r\n")
                           .Text("2=\t\"  quoted  \"\r\n")
                           .Text("2=second of the same name\r\n")
                           .Text("no equals sign here\r\n")
                           .Text("\r\n")
                           .Text("  [ PHRASE2 ] trailing\r\n")
                           .Text("NUM=1\r\n")
                           .Text("Key")
                           .Raw(kTrailClose)
                           .Text("=")
                           .Raw(kTrailOpen)
                           .Text(" value\r\n")
                           .Text("新=值\r\n")
                           .Text("[")
                           .Raw(kTrailBackslash)
                           .Text("]\r\n")
                           .Text("k=v\r\n")
                           .Text("k2=x\r\n")
                           .Text("\r\n")
                           .Text("[Phrase3]\r\n")
                           .Text("num=0\r\n")
                           .bytes;
    EXPECT_EQ(ReadFile(), want);
    EXPECT_EQ(ini.GetIniKey("phrase2", "新"), "值");
}

// Several keys in one rewrite leave the bytes that writing them one by one leaves: into a file
// written on Windows and into no file at all.
TEST_F(IniFileTest, KeysWrittenTogetherEndAsKeysWrittenOneByOne)
{
    using Keys = std::vector<std::pair<std::string, std::string>>;
    // The first case mixes a key that cannot be written ("bad=key"), a repeated key, a value
    // holding CRLF and a key with blanks. The last case has a section name containing ']', so
    // nothing is written and the file stays as it was.
    const struct {
        const char* name;
        bool windowsFile;
        std::string section;
        Keys keys;
    } cases[] = {
        {"an existing section", true, "phrase1",
            {{"NUM", "3"}, {"新", "值"}, {"bad=key", "x"}, {"新", "again"}, {"3", "two\r\nlines"}, {" 1 ", " "}}},
        {"a new section", true, "juNum:1", {{"count( 0 )", "2"}, {"count( 0 )( 0 )", "甲"}, {"count( 0 )( 1 )", ""}}},
        {"a new file", false, "juNum:2", {{"count( 0 )", "1"}, {"count( 0 )( 0 )", " "}}},
        {"nothing writable", true, "bad]", {{"k", "v"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile oneByOne;
        oneByOne.SetPath(folder.string(), "one.ini");
        // Both files are removed first and, in the Windows-file cases, one.ini is copied from
        // info.lz, so the two writers start from identical bytes.
        fs::remove(File());
        fs::remove(folder / "one.ini");
        if (c.windowsFile) {
            WriteFile(WindowsFile());
            fs::copy_file(File(), folder / "one.ini");
        }
        for (const auto& [key, value] : c.keys)
            oneByOne.WriteIniKey(c.section, key, value);
        // One call with every pair must leave info.lz byte for byte as the one-by-one writes left
        // one.ini.
        ini.WriteIniKeys(c.section, c.keys);

        std::ifstream in(folder / "one.ini", std::ios::binary);
        EXPECT_EQ(ReadFile(), Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
}

TEST_F(IniFileTest, NewFileIsGbkWithCrLfAndLfFileStaysLf)
{
    // With no file, the first write creates it in GBK with CRLF line ends and the section header
    // first. The blank after the value is kept in the file even though reads trim it.
    ini.WriteIniKey("记录", "玩家", "青枫 ");
    ini.WriteIniKey("记录", "count", "1");
    EXPECT_EQ(ReadFile(), FileBytes{}.Text("[记录]\r\n玩家=青枫 \r\ncount=1\r\n").bytes);

    // An LF-only file gets LF line ends on its new lines, and a new section is set off by an empty
    // LF line.
    WriteFile(FileBytes{}.Text("[a]\nx=1\n").bytes);
    ini.WriteIniKey("a", "y", "2");
    ini.WriteIniKey("b", "z", "3");
    EXPECT_EQ(ReadFile(), FileBytes{}.Text("[a]\nx=1\ny=2\n\n[b]\nz=3\n").bytes);
}

TEST_F(IniFileTest, RoundTripsAndDeletes)
{
    ini.WriteIniKey("Hero", "牌局1", "地主 赢 +30");
    ini.WriteIniKey("Hero", "牌局2", "农民 输 -10");
    ini.WriteIniKey("Other", "牌局1", "kept");
    ini.WriteIniKey("Hero", "牌局1", "  replaced  "); // blanks around a value are not read back
    EXPECT_EQ(ini.GetIniKey("Hero", "牌局1"), "replaced");
    EXPECT_EQ(ini.GetIniKey("hero", "牌局2"), "农民 输 -10");

    // Deleting a key finds its section without regard to case and leaves the same key in other
    // sections alone. Deleting the last section leaves only [Other], with no blank line before it.
    ini.DelIniKey("HERO", "牌局1");
    EXPECT_EQ(ini.GetIniKey("Hero", "牌局1"), "");
    EXPECT_EQ(ini.GetIniKey("Hero", "牌局2"), "农民 输 -10");
    EXPECT_EQ(ini.GetIniKey("Other", "牌局1"), "kept");

    ini.DelIniSec("hero");
    EXPECT_EQ(ini.GetIniKey("Hero", "牌局2"), "");
    EXPECT_EQ(ini.GetIniKey("Other", "牌局1"), "kept");
    EXPECT_EQ(ReadFile(), FileBytes{}.Text("[Other]\r\n牌局1=kept\r\n").bytes);
}

TEST_F(IniFileTest, DeletingASectionTakesItsCommentsAndEveryCopyOfIt)
{
    // [A] and [a] are both removed, each with every line up to the next header, A's comment
    // included; [B] stays byte for byte.
    WriteFile(FileBytes{}.Text("[A]\r\na=1\r\n; about A\r\n[B]\r\nb=2\r\n[a]\r\na=3\r\n").bytes);
    ini.DelIniSec("a");
    EXPECT_EQ(ReadFile(), FileBytes{}.Text("[B]\r\nb=2\r\n").bytes);
}

TEST_F(IniFileTest, MissingFileSectionOrKeyReadsEmptyAndDeletesCreateNothing)
{
    // With no file, reads return empty and neither delete creates the file.
    EXPECT_EQ(ini.GetIniKey("Phrase1", "num"), "");
    ini.DelIniKey("Phrase1", "num");
    ini.DelIniSec("Phrase1");
    EXPECT_FALSE(fs::exists(File()));

    ini.WriteIniKey("Phrase1", "num", "2");
    EXPECT_EQ(ini.GetIniKey("Phrase2", "num"), "");
    EXPECT_EQ(ini.GetIniKey("Phrase1", "count"), "");
}

// A Windows reader's buffer holds 1023 bytes of the file's code page and never half a character.
TEST_F(IniFileTest, ValuesAreCutAt1023BytesOfGbk)
{
    auto repeat = [](const std::string& text, int times) {
        std::string s;
        for (int i = 0; i < times; ++i)
            s += text;
        return s;
    };
    // In GBK each 牌 takes two bytes. 511 of them make 1022 bytes and fit; 512 make 1024, so the
    // whole last character is dropped. 'x' followed by 512 of them keeps 1 + 1022 = 1023 bytes.
    // ASCII is cut at exactly 1023 bytes, and the case name counts the euro sign as one byte.
    const struct {
        const char* name;
        std::string value;
        std::string want;
    } cases[] = {
        {"1023 ascii", std::string(1023, 'a'), std::string(1023, 'a')},
        {"1500 ascii", std::string(1500, 'b'), std::string(1023, 'b')},
        {"511 chinese fit", repeat("牌", 511), repeat("牌", 511)},
        {"512 chinese: the last would be cut in half", repeat("牌", 512), repeat("牌", 511)},
        {"one ascii then 512 chinese", 'x' + repeat("牌", 512), 'x' + repeat("牌", 511)},
        {"a euro sign is one byte", repeat("€", 1100), repeat("€", 1023)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ini.WriteIniKey("s", "k", c.value);
        EXPECT_TRUE(ini.GetIniKey("s", "k") == c.want);
    }
}

// Line ends as Windows reads them: a lone CR ends a line, CRs before the line end are not part
// of the value, and a write never changes another line's bytes.
TEST_F(IniFileTest, LineEndsOfEveryKind)
{
    // Each file is read for k in [s]. A bare CR ends a line just as LF or CRLF does, and extra CRs
    // before a line end are not part of the value.
    const struct {
        const char* name;
        std::string file;
        std::string want; // value of k in [s]
    } reads[] = {
        {"CR alone", "[s]\rk=v\rx=1\r", "v"},
        {"mixed CR, LF and CRLF", "[a]\nz=1\r[s]\r\nk=v\n", "v"},
        {"CR CR LF", "[s]\r\r\nk=v\r\r\n", "v"},
        {"last line ends in a bare CR", "[s]\r\nk=v\r", "v"},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.name);
        WriteFile(Bytes(c.file.begin(), c.file.end()));
        EXPECT_EQ(ini.GetIniKey("s", "k"), c.want);
    }

    // In each of these cases the added line ends the way the file's first line does. Lines already
    // in the file keep their own ends, including a last line that ends in a bare CR.
    const struct {
        const char* name;
        std::string file;
        std::string want; // the file after writing n=1 into [s]
    } writes[] = {
        {"after a last line ending in a bare CR", "[s]\r\nk=v\r", "[s]\r\nk=v\rn=1\r\n"},
        {"a CR-only file stays CR-only", "[s]\rk=v\r", "[s]\rk=v\rn=1\r"},
        {"a line ending in CR CR LF keeps its end", "[s]\r\nk=v\r\r\n", "[s]\r\nk=v\r\r\nn=1\r\n"},
    };
    for (const auto& c : writes) {
        SCOPED_TRACE(c.name);
        WriteFile(Bytes(c.file.begin(), c.file.end()));
        ini.WriteIniKey("s", "n", "1");
        EXPECT_EQ(ReadFile(), Bytes(c.want.begin(), c.want.end()));
        EXPECT_EQ(ini.GetIniKey("s", "k"), "v");
        EXPECT_EQ(ini.GetIniKey("s", "n"), "1");
    }
}

TEST_F(IniFileTest, WritesNothingThatWouldBreakTheFile)
{
    // Each CR and LF in a value becomes a blank, so the value stays on one line and cannot open a
    // section.
    ini.WriteIniKey("s", "k", "line1\r\n[evil]\r\nx=1");
    EXPECT_EQ(ini.GetIniKey("s", "k"), "line1  [evil]  x=1");
    EXPECT_EQ(ini.GetIniKey("evil", "x"), "");
    // A section name with ']', a key with '=', a key starting with ';', an empty key and a key
    // with no GBK form are each refused, so the file ends up holding only the first write.
    ini.WriteIniKey("a]b", "k", "v");
    ini.WriteIniKey("s", "a=b", "v");
    ini.WriteIniKey("s", ";k", "v");
    ini.WriteIniKey("s", "", "v");
    ini.WriteIniKey("s", "\xF0\x9F\x98\x80", "v"); // no GBK code
    EXPECT_EQ(ReadFile(), FileBytes{}.Text("[s]\r\nk=line1  [evil]  x=1\r\n").bytes);
}

TEST_F(IniFileTest, ReplacesTheFileWholeAndKeepsItsPermissions)
{
    ini.WriteIniKey("s", "k", "1");
    // Owner read and write only; the rewrite below must keep exactly these permissions.
    ASSERT_EQ(::chmod(File().c_str(), 0600), 0);
    // A temporary file left behind by a crashed writer with this process id.
    std::ofstream(File().string() + "." + std::to_string(::getpid()) + ".tmp") << "stale";
    // This write must replace the stale temporary file of the same name and leave nothing in the
    // folder but info.lz.
    ini.WriteIniKey("s", "k", "2");
    EXPECT_EQ(ini.GetIniKey("s", "k"), "2");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"info.lz"});
    EXPECT_EQ(fs::status(File()).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // A folder that does not exist: nothing happens, nothing escapes.
    IniFile nowhere;
    // An IniFile pointed into a missing folder writes, deletes and reads without error and never
    // creates the folder.
    nowhere.SetPath((folder / "missing").string(), "chat.ini");
    nowhere.WriteIniKey("s", "k", "v");
    nowhere.DelIniKey("s", "k");
    EXPECT_EQ(nowhere.GetIniKey("s", "k"), "");
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

// Folder and file name are joined with exactly one backslash however many stand at the join, and a
// POSIX folder gets a backslash too.
TEST(IniFilePath, JoinsFolderAndNameWithOneBackslash)
{
    const struct {
        const char* folder;
        const char* fileName;
        const char* want;
    } cases[] = {
        {"C:\\qfpy", "chat.ini", "C:\\qfpy\\chat.ini"},
        {"C:\\qfpy\\", "chat.ini", "C:\\qfpy\\chat.ini"},
        {"C:\\qfpy", "\\chat.ini", "C:\\qfpy\\chat.ini"},
        {"C:\\qfpy\\\\", "\\\\chat.ini", "C:\\qfpy\\chat.ini"},
        {"/opt/qfpy/bin", "info.lz", "/opt/qfpy/bin\\info.lz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        IniFile ini;
        ini.SetPath(c.folder, c.fileName);
        EXPECT_EQ(ini.INIFileName(), c.want);
    }
}

TEST_F(IniFileTest, JoinedPathOpensOnThisSystem)
{
    // The backslash-joined path must still reach folder/chat.ini on this system. A classIniFile
    // given the same joined path reads the key back.
    ini.SetPath(folder.string() + "\\", "\\chat.ini");
    ini.WriteIniKey("Phrase1", "num", "1");
    EXPECT_TRUE(fs::exists(folder / "chat.ini"));
    classIniFile same;
    same.SetINIFileName(folder.string() + "\\chat.ini");
    EXPECT_EQ(same.GetIniKey("Phrase1", "num"), "1");
}

} // namespace
} // namespace qfpy::session
