/*
 * Fills every picture-id lookup table for one scale in a single call. Card faces and miniatures
 * are indexed by 16 times the suit plus the rank. Buttons, bubbles, avatars and ready marks are
 * indexed by their place in their own arrays. The two loaders check the program's GIF resources
 * before building a picture, so an unknown id leaves a control's picture as it was.
 */
#include "table/image_tables.h"

#include "platform/ui/control.h"

namespace qfpy::table {

namespace {

constexpr int kSuits = 4;
constexpr int kRowWidth = 16;
constexpr int kSmallFaceBase = 300;
constexpr int kSmallFacesPerSuit = 13;
constexpr int kSmallJoker = 353;
constexpr int kBigJoker = 354;
constexpr int kFullBack = 18;
constexpr int kMiniatureBase = 600;

// Small faces run A, 2, 3 .. K within a suit.
int SmallFaceId(int suit, int rank)
{
    // Ranks 14 and 15 wrap to faces 1 and 2. For suit 1, rank 14 gives 300 + 13 × 1 + 1 = 314, and
    // ranks 3..13 keep their own number.
    const int face = rank <= 13 ? rank : rank - 13;
    return kSmallFaceBase + kSmallFacesPerSuit * suit + face;
}

} // namespace

ImageTables BuildImageTables(bool smallScreen)
{
    ImageTables t;
    for (int s = 0; s < kSuits; ++s) {
        // Only suit 0 at full scale runs to rank 18, filling entries 16..18 with their own
        // indices. On small screens those three entries are set one by one just below.
        const int lastRank = (!smallScreen && s == 0) ? 18 : 15;
        for (int r = 3; r <= lastRank; ++r)
            t.CardFaceRes[kRowWidth * s + r] = smallScreen ? SmallFaceId(s, r) : kRowWidth * s + r;
    }
    if (smallScreen) {
        t.CardFaceRes[16] = kSmallJoker;
        t.CardFaceRes[17] = kBigJoker;
        t.CardFaceRes[18] = kFullBack;
    }
    for (int s = 0; s < kSuits; ++s)
        for (int r = 3; r <= (s == 0 ? 17 : 15); ++r)
            t.SmallCardRes[kRowWidth * s + r] = kMiniatureBase + kRowWidth * s + r;
    // The small-screen ids replace only entries 2..19; entries 0 and 1 keep 150 and 151 at both
    // scales.
    for (int i = 0; i < 20; ++i)
        t.BarButtonRes[i] = (smallScreen && i >= 2) ? 281 + i : 150 + i;
    for (int i = 0; i < 8; ++i)
        t.DialogButtonRes[i] = 170 + i;
    for (int i = 0; i < 15; ++i)
        t.PlayButtonRes[i] = 178 + i;
    for (int i = 0; i < 6; ++i)
        t.BidButtonRes[i] = 212 + i;
    // Entries 6 and 7 reuse two ids that also lie in PlayButtonRes's range 178..192.
    t.BidButtonRes[6] = 184;
    t.BidButtonRes[7] = 185;
    // Bid bubbles take entries 0..11 and play bubbles 12..32, filling all 33 entries of BubbleRes.
    const int bidBubbles[12] = {230, 231, 221, 232, 233, 234, 225, 235, 236, 237, 229, 238};
    for (int i = 0; i < 12; ++i)
        t.BubbleRes[i] = bidBubbles[i];
    const int playBubbles[21]
        = {361, 362, 363, 364, 365, 366, 367, 368, 369, 371, 372, 373, 374, 375, 376, 377, 378, 379, 381, 382, 383};
    for (int i = 0; i < 21; ++i)
        t.BubbleRes[12 + i] = playBubbles[i];
    for (int i = 0; i < 20; ++i)
        t.AvatarRes[i] = 240 + i;
    for (int i = 0; i < 3; ++i)
        t.ReadyRes[i] = 280 + i;
    return t;
}

std::optional<ui::Picture> LoadGifResource(const platform::ResourceStore& resources, int id)
{
    // The store is asked first, so FromResource is only called for an id the program holds.
    if (!resources.Resource("GIF", id))
        return std::nullopt;
    return ui::Picture::FromResource(id);
}

void LoadGifInto(const platform::ResourceStore& resources, ui::Control& control, int id)
{
    if (auto picture = LoadGifResource(resources, id))
        control.SetPicture(*picture);
}

} // namespace qfpy::table
