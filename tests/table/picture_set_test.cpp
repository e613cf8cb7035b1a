// The picture set as the client gets it: every id the table names is compiled in, at its size,
// with a transparent background where it lies on the table, and the card pictures follow the
// id rules (checked by what they show: red marks only on diamonds, hearts and the big joker).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include <QImage>
#include <gtest/gtest.h>

#include "table/image_tables.h"
#include "platform/qt/qt_resource_store.h"
#include "table/extra_pictures.h"
#include "table/gif_decoder.h"
#include "table/hand_layout.h"

namespace qfpy::table {
namespace {

struct Expected {
    int width;
    int height;
    int frames = 1;
    bool transparentCorner = true;
};

// Every id with its size, as the image set lists them.
std::map<int, Expected> ListedPictures()
{
    std::map<int, Expected> want;
    auto range = [&](int first, int last, Expected e) {
        for (int id = first; id <= last; ++id)
            want[id] = e;
    };
    for (int s = 0; s < 4; ++s) {
        range(16 * s + 3, 16 * s + 15, {92, 122});
        range(600 + 16 * s + 3, 600 + 16 * s + 15, {48, 62});
    }
    range(16, 17, {92, 122});
    range(616, 617, {48, 62});
    want[18] = {78, 103};
    range(150, 151, {48, 30});
    range(152, 169, {55, 31});
    range(170, 173, {70, 29});
    range(174, 177, {64, 26});
    range(178, 186, {66, 38});
    range(187, 192, {62, 25});
    for (int k = 0; k < 3; ++k) {
        want[212 + 2 * k] = {66, 38};
        want[213 + 2 * k] = {62, 34};
    }
    range(218, 220, {66, 38});
    for (int id : {221, 225, 229})
        want[id] = {219, 142};
    range(230, 238, {131, 102});
    range(240, 259, {85, 90});
    range(280, 282, {57, 29});
    range(283, 300, {43, 24});
    range(301, 354, {72, 95});
    range(361, 369, {131, 102});
    range(371, 379, {131, 102});
    range(381, 383, {131, 102});
    range(516, 519, {57, 13});
    want[520] = {61, 81};
    const int fans[3][4] = {{108, 200, 240, 200}, {146, 126, 220, 175}, {216, 200, 240, 200}};
    const int smallFans[3][4] = {{84, 156, 188, 157}, {114, 98, 172, 137}, {169, 156, 188, 157}};
    for (int p = 0; p < 3; ++p) {
        const int base = 800 + 10 * (p + 1);
        want[base + 1] = {fans[p][0], fans[p][1]};
        range(base + 2, base + 4, {fans[p][2], fans[p][3]});
        want[base + 5] = {smallFans[p][0], smallFans[p][1]};
        range(base + 6, base + 8, {smallFans[p][2], smallFans[p][3]});
    }
    want[840] = {100, 110, 9};
    want[841] = {100, 110, 11};
    // Our own, beyond the numbered set.
    want[kTableBackground] = {1024, 768, 1, false};
    want[kTableBackgroundSmall] = {800, 600, 1, false};
    want[kTableBackgroundBlue] = {1024, 768, 1, false};
    want[kTableBackgroundRed] = {1024, 768, 1, false};
    want[kBottomBar] = {1024, 117, 1, false};
    want[kTopBar] = {1024, 96, 1, false};
    want[kSkin] = {46, 220, 1, false};
    range(kCloseNormal, kMinimizePressed, {18, 16});
    want[kWindowIcon] = {16, 16};
    want[kTurnClock] = {81, 38};
    want[kLandlordMark] = {36, 36};
    want[kAdvertFrame] = {82, 80};
    want[kLocationStrip] = {394, 39};
    want[kDealStack] = {90, 120};
    want[kIllegalPlayBanner] = {178, 63, 1, false};
    want[kIllegalPlayBannerSmall] = {kIllegalPlayBannerSmallWidth, kIllegalPlayBannerSmallHeight, 1, false};
    for (int first : {kExitLeaveButton, kExitCancelButton})
        range(first, first + kButtonPressed, {65, 30});
    for (int first : {kNoticeOkButton, kNoticeCancelButton})
        range(first, first + kButtonPressed, {70, 30});
    want[kScoreBoardBack] = {kScoreBoardBackSize.width, kScoreBoardBackSize.height, 1, false};
    want[kRecordsBack] = {kRecordsBackSize.width, kRecordsBackSize.height, 1, false};
    want[kSettingsBack] = {kSettingsBackSize.width, kSettingsBackSize.height, 1, false};
    want[kExitDialogBack] = {kExitDialogBackSize.width, kExitDialogBackSize.height, 1, false};
    want[kNoticeDialogBack] = {kNoticeDialogBackSize.width, kNoticeDialogBackSize.height, 1, false};
    range(kFinishedFirst, kFinishedThird, {57, 29});
    range(kSpeakBoxFirst, kSpeakBoxFirst + 3, {kSpeakBoxWidth, kSpeakBoxHeight, 1, false});
    return want;
}

std::optional<GifAnimation> Load(const platform::ResourceStore& store, int id)
{
    const auto bytes = store.Resource("GIF", id);
    if (!bytes)
        return std::nullopt;
    return DecodeGif(*bytes);
}

TEST(PictureSet, EveryListedIdResolvesAtItsSize)
{
    platform::QtResourceStore store;
    const auto want = ListedPictures();
    EXPECT_EQ(want.size(), 365u);
    for (const auto& [id, e] : want) {
        SCOPED_TRACE("id " + std::to_string(id));
        const auto gif = Load(store, id);
        ASSERT_TRUE(gif);
        EXPECT_EQ(gif->width, e.width);
        EXPECT_EQ(gif->height, e.height);
        EXPECT_EQ(static_cast<int>(gif->frames.size()), e.frames);
        const auto first = ComposeAll(*gif).front();
        EXPECT_EQ((first->argb[0] >> 24) == 0, e.transparentCorner);
    }
    // The finishing marks do not take the butterfly bubbles' ids.
    EXPECT_FALSE(Load(store, 360));
}

TEST(PictureSet, TheViewsDecoderReadsEveryPictureAsOurs)
{
    // The Qt view makes its pixmaps with Qt's own GIF reader: it must see the same pixels.
    platform::QtResourceStore store;
    for (const auto& [id, e] : ListedPictures()) {
        SCOPED_TRACE("id " + std::to_string(id));
        const auto bytes = store.Resource("GIF", id);
        ASSERT_TRUE(bytes);
        const QImage image = QImage::fromData(bytes->data(), static_cast<int>(bytes->size()), "GIF")
                                 .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.width(), e.width);
        ASSERT_EQ(image.height(), e.height);
        const auto ours = ComposeAll(*DecodeGif(*bytes)).front();
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3) {
                const QRgb theirs = image.pixel(x, y);
                const std::uint32_t mine = ours->argb[static_cast<std::size_t>(y) * e.width + x];
                ASSERT_EQ(qAlpha(theirs) == 0, (mine >> 24) == 0) << x << "," << y;
                if (qAlpha(theirs) != 0) {
                    ASSERT_EQ(theirs & 0xFFFFFF, mine & 0xFFFFFF) << x << "," << y;
                }
            }
    }
}

TEST(PictureSet, TheTableAnimationsEndBlankAfterTenthsOfASecond)
{
    platform::QtResourceStore store;
    for (int id : {840, 841}) {
        SCOPED_TRACE(id);
        const auto gif = Load(store, id);
        ASSERT_TRUE(gif);
        for (const auto& frame : gif->frames)
            EXPECT_EQ(frame.delayMs, 100);
        EXPECT_EQ(gif->frames[gif->frames.size() - 2].disposal, Disposal::ClearToTransparent);
        const auto last = ComposeAll(*gif).back();
        for (std::uint32_t p : last->argb)
            ASSERT_EQ(p >> 24, 0u);
    }
}

// Pixels of a strong red, as the red suits and the big joker are drawn.
int RedPixels(const ui::Bitmap& b)
{
    int n = 0;
    for (std::uint32_t p : b.argb) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
        if ((p >> 24) && r > 150 && g < 90 && bl < 90)
            ++n;
    }
    return n;
}

TEST(PictureSet, CardIdsFollowTheRulesAtEverySize)
{
    const auto full = table::BuildImageTables(false);
    const auto small = table::BuildImageTables(true);
    // Ace of spades and two of diamonds.
    EXPECT_EQ(full.CardFaceRes[62], 62);
    EXPECT_EQ(small.CardFaceRes[62], 340);
    EXPECT_EQ(full.SmallCardRes[62], 662);
    EXPECT_EQ(full.CardFaceRes[15], 15);
    EXPECT_EQ(small.CardFaceRes[15], 302);
    EXPECT_EQ(full.SmallCardRes[15], 615);
    EXPECT_EQ(small.CardFaceRes[16], 353);
    EXPECT_EQ(small.CardFaceRes[17], 354);
    EXPECT_EQ(small.CardFaceRes[18], 18);

    platform::QtResourceStore store;
    std::set<int> seen;
    for (const auto* tables : {&full, &small})
        for (int index = 0; index < 64; ++index)
            for (int id : {tables->CardFaceRes[static_cast<std::size_t>(index)],
                     tables->SmallCardRes[static_cast<std::size_t>(index)]}) {
                if (id == 0 || id == 18 || !seen.insert(id).second)
                    continue;
                SCOPED_TRACE("face index " + std::to_string(index) + " id " + std::to_string(id));
                const auto gif = Load(store, id);
                ASSERT_TRUE(gif);
                const int suit = index / 16;
                const bool red = index == 17 || (index < 16 && suit == 0) || suit == 2;
                const int reds = RedPixels(*ComposeAll(*gif).front());
                if (red)
                    EXPECT_GT(reds, 40);
                else
                    EXPECT_EQ(reds, 0);
            }
    EXPECT_EQ(seen.size(), 54u * 3);
}

// The narrowest strip of a card that the next card of the own hand leaves visible, in pixels of
// the card control: hands of 2 to 33 cards as dealt and as arranged after a shown hand, lefts
// rounded as the table rounds them.
int NarrowestVisibleStrip(double scale)
{
    const int width = static_cast<int>(std::lround(90 * scale));
    const double anchor = static_cast<double>(std::lround(500 * scale));
    int least = width;
    for (int n = 2; n <= 33; ++n)
        for (int i = 0; i + 1 < n; ++i) {
            const auto dealt = [&](int k) { return std::lround(LocalHandLeft(anchor, n, k, width, scale)); };
            const auto arranged = [&](int k) { return std::lround(ArrangeHandLeft(0, anchor, n, k, width, scale)); };
            least = std::min<int>(least, static_cast<int>(dealt(i + 1) - dealt(i)));
            least = std::min<int>(least, static_cast<int>(arranged(i + 1) - arranged(i)));
        }
    return least;
}

// Ink of a card face: the suits' red, or the near-black of the black suits (the card's grey edge
// and the paper are neither).
bool Ink(std::uint32_t p)
{
    if ((p >> 24) == 0)
        return false;
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return (r > 140 && g < 110 && b < 110) || std::max({r, g, b}) < 100;
}

TEST(PictureSet, OwnHandCardsShowTheirWholeIndexInTheStripTheNextCardLeavesAtBothScales)
{
    // Full faces at 1024 x 768, small ones at 800 x 600; each drawn stretched into its control.
    struct Scale {
        const char* name;
        double scale;
        bool small;
    };
    platform::QtResourceStore store;
    for (const Scale& sc : {Scale{"1024x768", 1.0, false}, Scale{"800x600", 0.78125, true}}) {
        SCOPED_TRACE(sc.name);
        const auto tables = BuildImageTables(sc.small);
        const int control = static_cast<int>(std::lround(90 * sc.scale));
        const int stripControl = NarrowestVisibleStrip(sc.scale);
        EXPECT_GE(stripControl, sc.small ? 12 : 19);
        std::set<int> faces;
        for (int index = 3; index < 64; ++index)
            if (const int id = tables.CardFaceRes[static_cast<std::size_t>(index)]; id != 0 && id != 18)
                faces.insert(id);
        EXPECT_EQ(faces.size(), 54u); // 13 ranks in four suits, both jokers
        for (int id : faces) {
            SCOPED_TRACE("id " + std::to_string(id));
            const auto gif = Load(store, id);
            ASSERT_TRUE(gif);
            const auto face = ComposeAll(*gif).front();
            const int w = face->width;
            // The strip in the picture's own pixels.
            const int strip = stripControl * w / control;
            auto at = [&](int x, int y) { return face->argb[static_cast<std::size_t>(y) * w + x]; };
            // Rows of the upper half with ink inside the strip: the rank, then the suit (or the
            // two characters of a joker), each a run of rows.
            std::vector<int> inkRows;
            for (int y = 0; y < face->height / 2; ++y)
                for (int x = 1; x < strip; ++x)
                    if (Ink(at(x, y))) {
                        inkRows.push_back(y);
                        break;
                    }
            ASSERT_FALSE(inkRows.empty());
            int runs = 1;
            for (std::size_t k = 1; k < inkRows.size(); ++k)
                runs += inkRows[k] != inkRows[k - 1] + 1;
            EXPECT_GE(runs, 2) << "rank and suit";
            // Nothing of the index reaches the strip's edge: the columns from the edge on are
            // paper in every row of it.
            for (int y = inkRows.front(); y <= inkRows.back(); ++y)
                for (int x = strip - 1; x < strip + 2; ++x)
                    ASSERT_FALSE(Ink(at(x, y))) << "ink at " << x << "," << y << " beyond the strip of " << strip;
        }
    }
}

TEST(PictureSet, TheIllegalPlayBannersLieOnAKeyColourOnlyRoundTheirCorners)
{
    // The notice's window leaves out every pixel within 16 a channel of the top-left one.
    platform::QtResourceStore store;
    for (int id : {kIllegalPlayBanner, kIllegalPlayBannerSmall}) {
        SCOPED_TRACE(id);
        const auto gif = Load(store, id);
        ASSERT_TRUE(gif);
        const auto face = ComposeAll(*gif).front();
        const int w = face->width, h = face->height;
        auto at = [&](int x, int y) { return face->argb[static_cast<std::size_t>(y) * w + x]; };
        const std::uint32_t key = at(0, 0);
        auto nearKey = [key](std::uint32_t c) {
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((key >> shift) & 0xFF)) > 16)
                    return false;
            return true;
        };
        EXPECT_EQ(key >> 24, 0xFFu); // opaque: the window's shape, not transparency, cuts it
        for (auto [x, y] : std::initializer_list<std::pair<int, int>>{{w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_TRUE(nearKey(at(x, y)));
        // The key is only outside the rounded rim: none along the middle lines.
        for (int x = 0; x < w; ++x)
            ASSERT_FALSE(nearKey(at(x, h / 2))) << x;
        for (int y = 0; y < h; ++y)
            ASSERT_FALSE(nearKey(at(w / 2, y))) << y;
    }
}

TEST(PictureSet, EveryCardBackFanShowsWhollyInTheBoxTheTableShowsItIn)
{
    // The table shows the fans at their own size, unstretched, in boxes of 200 x 200 at full
    // size and 150 x 150 on small screens; the pictures of some stages are larger than that.
    platform::QtResourceStore store;
    for (int base : {810, 820, 830})
        for (int stage = 1; stage <= 8; ++stage) {
            const int id = base + stage;
            const int box = stage <= 4 ? 200 : 150;
            SCOPED_TRACE("id " + std::to_string(id));
            const auto gif = Load(store, id);
            ASSERT_TRUE(gif);
            const auto face = ComposeAll(*gif).front();
            int outside = 0;
            int inside = 0;
            for (int y = 0; y < face->height; ++y)
                for (int x = 0; x < face->width; ++x)
                    if ((face->argb[static_cast<std::size_t>(y) * face->width + x] >> 24) != 0)
                        ++(x < box && y < box ? inside : outside);
            EXPECT_EQ(outside, 0) << face->width << "x" << face->height << " picture in a " << box << " px box";
            // A fan, not an empty picture: it fills a good part of its box.
            EXPECT_GT(inside, box * box / 16);
        }
}

TEST(PictureSet, EveryIdOfTheLookupTablesResolvesAtBothScales)
{
    platform::QtResourceStore store;
    for (bool smallScreen : {false, true}) {
        const auto t = table::BuildImageTables(smallScreen);
        std::vector<int> ids;
        ids.insert(ids.end(), t.BarButtonRes.begin(), t.BarButtonRes.end());
        ids.insert(ids.end(), t.DialogButtonRes.begin(), t.DialogButtonRes.end());
        ids.insert(ids.end(), t.PlayButtonRes.begin(), t.PlayButtonRes.end());
        ids.insert(ids.end(), t.BidButtonRes.begin(), t.BidButtonRes.end());
        ids.insert(ids.end(), t.BubbleRes.begin(), t.BubbleRes.end());
        ids.insert(ids.end(), t.AvatarRes.begin(), t.AvatarRes.end());
        ids.insert(ids.end(), t.ReadyRes.begin(), t.ReadyRes.end());
        for (int id : ids) {
            SCOPED_TRACE(id);
            EXPECT_TRUE(Load(store, id));
        }
    }
}

} // namespace
} // namespace qfpy::table
