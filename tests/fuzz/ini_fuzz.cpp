// Any file bytes: reading keys (one by one and a section at once, alike), then writing one,
// never breaks another line or the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "session/ini_file.h"

// Each run writes the input as the INI file, checks that reading a whole section agrees with
// reading its keys one by one, then checks that one write round-trips and leaves another key
// unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The static local is built once per process, so all runs share one temporary folder. mkdtemp
    // replaces the XXXXXX suffix in place, which is why it gets the string's writable buffer.
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qfpy-ini-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return std::filesystem::path(pattern);
    }();
    const auto file = folder / "chat.ini";
    // Truncating on every run means each input starts from only its own bytes.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    qfpy::session::IniFile ini;
    ini.SetINIFileName(file.string());
    for (const char* section : {"Phrase1", "Phrase2", "s"}) {
        const qfpy::session::IniSectionKeys keys = ini.GetIniSection(section);
        for (const char* key : {"num", "1", "k"})
            if (keys.GetIniKey(key) != ini.GetIniKey(section, key))
                std::abort();
    }
    // Taken before the write, so the write to section "s" can be shown not to disturb another
    // section's key.
    const std::string before = ini.GetIniKey("Phrase1", "num");
    // A value with non-ASCII text and a space tests that the writer's output reads back byte for
    // byte.
    ini.WriteIniKey("s", "k", "值 v");
    if (ini.GetIniKey("s", "k") != "值 v")
        std::abort();
    if (ini.GetIniKey("Phrase1", "num") != before)
        std::abort();
    return 0;
}
