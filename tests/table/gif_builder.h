#pragma once

// Builds GIF files in memory for tests, frame by frame, with exactly the delays, disposals,
// offsets, transparency and loop block a test asks for.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qfpy::test {

struct TestFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int delayCs = 10;
    int disposal = 0;
    // Palette indices, row by row; index 0 is transparent when `transparent` is set.
    std::vector<std::uint8_t> pixels;
    bool transparent = true;
    bool interlaced = false;
};

// Palette of the test files: 0 black (or transparent), 1 red, 2 green, 3 blue, 4 white,
// 5 yellow, 6 magenta, 7 cyan.
inline constexpr std::uint32_t kTestPalette[8]
    = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};

struct TestGif {
    int screenWidth = 1; // the header's logical screen, which players must not rely on
    int screenHeight = 1;
    std::optional<int> loops; // NETSCAPE2.0 count
    std::vector<TestFrame> frames;
};

// A frame of one colour index over a rectangle.
TestFrame SolidFrame(int left, int top, int width, int height, std::uint8_t index, int delayCs = 10, int disposal = 0);

std::vector<std::uint8_t> BuildGif(const TestGif& gif);

// A fresh private folder under the system's temporary folder, removed by the destructor.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFile(const std::string& path);

} // namespace qfpy::test
