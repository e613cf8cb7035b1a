/*
 * Builds GIF bytes in memory with giflib, sending every encoder write to Append, which adds it to
 * the vector passed as user data. BuildGif writes one eight-colour global palette from
 * kTestPalette, an optional NETSCAPE2.0 loop block, then for each frame a graphics control
 * extension, an image descriptor and its rows. Check turns any giflib error into an exception, so
 * a test never gets half-built bytes. TempFolder, WriteFile and ReadFile put such bytes on disk
 * and read files back.
 */
#include "table/gif_builder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gif_lib.h>

namespace qfpy::test {

namespace {

int Append(GifFileType* gif, const GifByteType* data, int length)
{
    // UserData is the output vector given to EGifOpen; returning the full length tells giflib
    // every byte was taken.
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

void Check(int result, const char* what)
{
    if (result == GIF_ERROR)
        throw std::runtime_error(std::string("giflib: ") + what);
}

} // namespace

TestFrame SolidFrame(int left, int top, int width, int height, std::uint8_t index, int delayCs, int disposal)
{
    TestFrame f;
    f.left = left;
    f.top = top;
    f.width = width;
    f.height = height;
    f.delayCs = delayCs;
    f.disposal = disposal;
    // One palette index per pixel, row by row; the product is taken in size_t, so 100 x 110 gives
    // 11000 entries.
    f.pixels.assign(static_cast<std::size_t>(width) * height, index);
    return f;
}

std::vector<std::uint8_t> BuildGif(const TestGif& picture)
{
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, Append, &error);
    if (!gif)
        throw std::runtime_error("giflib: open");
    GifColorType colours[8];
    for (int i = 0; i < 8; ++i)
        colours[i] = {static_cast<GifByteType>(kTestPalette[i] >> 16), static_cast<GifByteType>(kTestPalette[i] >> 8),
            static_cast<GifByteType>(kTestPalette[i])};
    ColorMapObject* map = GifMakeMapObject(8, colours);
    // Marks the file as 89a, the version that carries the extension blocks written below.
    EGifSetGifVersion(gif, true);
    Check(EGifPutScreenDesc(gif, picture.screenWidth, picture.screenHeight, 8, 0, map), "screen");
    if (picture.loops) {
        const GifByteType id[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // Sub-block id 1, then the count in little-endian order: loops 258 gives 1, 2, 1.
        const GifByteType count[] = {
            1, static_cast<GifByteType>(*picture.loops & 0xFF), static_cast<GifByteType>((*picture.loops >> 8) & 0xFF)};
        Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "app");
        Check(EGifPutExtensionBlock(gif, sizeof id, id), "app id");
        Check(EGifPutExtensionBlock(gif, sizeof count, count), "app count");
        Check(EGifPutExtensionTrailer(gif), "app end");
    }
    for (const TestFrame& f : picture.frames) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = f.disposal;
        gcb.DelayTime = f.delayCs;
        // Index 0 is transparent only for frames that ask for it.
        gcb.TransparentColor = f.transparent ? 0 : NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext), "gcb");
        Check(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr), "image");
        // Interlaced files carry their rows in the four-pass order.
        std::vector<int> rows;
        if (f.interlaced) {
            // Rows 0, 8, … then 4, 12, … then 2, 6, … then the odd rows; height 15 gives 0, 8, 4,
            // 12, 2, 6, 10, 14, 1, 3, …
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < f.height; y += step[pass])
                    rows.push_back(y);
        } else {
            for (int y = 0; y < f.height; ++y)
                rows.push_back(y);
        }
        for (int y : rows) {
            std::vector<GifPixelType> line(f.pixels.begin() + static_cast<std::ptrdiff_t>(y) * f.width,
                f.pixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * f.width);
            Check(EGifPutLine(gif, line.data(), f.width), "line");
        }
    }
    GifFreeMapObject(map);
    // Closing writes the trailer and fails if any earlier write went wrong.
    Check(EGifCloseFile(gif, &error), "close");
    return out;
}

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qfpy-table-XXXXXX").string();
    // mkdtemp replaces the Xs in place, so pattern then holds the created folder's path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code form keeps the destructor from throwing.
    std::filesystem::remove_all(m_path, ignored);
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace qfpy::test
