// Resources to files, and pictures made from GIF bytes in memory.
#include "table/image_resource.h"

#include <gtest/gtest.h>

#include "support/virtual_platform.h"
#include "table/gif_builder.h"

namespace qfpy::table {
namespace {

TEST(SaveResourceFile, WritesTheBytesAndReportsEveryFailure)
{
    test::TempFolder folder;
    test::FakeResources resources;
    const std::vector<std::uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', 0, 1, 2, 255};
    resources.Add("GIF", 62, bytes);

    const std::string path = folder.File("tmp.GIF");
    // A 100-byte file already at the path shows that the ten saved bytes replace it whole and
    // leave no old tail.
    test::WriteFile(path, std::vector<std::uint8_t>(100, 'x')); // a longer file is replaced whole
    EXPECT_TRUE(SaveResourceFile(resources, 62, "GIF", path));
    EXPECT_EQ(test::ReadFile(path), bytes);

    // An id with no resource fails, and nothing is found in the named file.
    EXPECT_FALSE(SaveResourceFile(resources, 63, "GIF", folder.File("none.GIF")));
    EXPECT_TRUE(test::ReadFile(folder.File("none.GIF")).empty());
    // Resource type, id and destination folder each cause their own failure.
    EXPECT_FALSE(SaveResourceFile(resources, 62, "WAV", folder.File("none.GIF")));
    EXPECT_FALSE(SaveResourceFile(resources, 62, "GIF", folder.File("no-such-folder/tmp.GIF")));
}

TEST(PictureFromGifBytes, FirstFrameInMemoryOrNothing)
{
    test::TestGif gifFile;
    // The frames differ only in their colour.
    gifFile.frames = {test::SolidFrame(0, 0, 5, 4, 1), test::SolidFrame(0, 0, 5, 4, 2)};
    const auto picture = PictureFromGifBytes(test::BuildGif(gifFile));
    ASSERT_TRUE(picture);
    ASSERT_TRUE(picture->GetBitmap());
    EXPECT_EQ(picture->GetBitmap()->width, 5);
    // Palette colour 1 shows that the first frame is the one used.
    EXPECT_EQ(picture->GetBitmap()->argb[0], test::kTestPalette[1]);
    const std::vector<std::uint8_t> notGif = {'P', 'N', 'G'};
    EXPECT_FALSE(PictureFromGifBytes(notGif));
}

} // namespace
} // namespace qfpy::table
