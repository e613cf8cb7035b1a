/*
 * Builds a table in the middle of a hand for tests, running the same fit, layout and reset steps
 * the client uses and then filling controls directly. The constructor fits the window to the
 * screen and stores the scale in the state. It builds the image tables for that scale before any
 * layout runs, as the fixture does. It then deals cards into the player records and card slots,
 * lets the hand controls arrange them, and shows the opponents' fans, bubbles, ready marks,
 * buttons, bottom cards and clock. OtherVisiblePictures counts what is left showing apart from the
 * own hand.
 */
#include "table_scene.h"

#include <cmath>
#include <string>

#include "placeholder_pictures.h"
#include "session/session.h"

namespace qfpy::table::testing {

namespace {

constexpr ui::Colour kFelt = 0x306020; // 0x00BBGGRR: a dark green
constexpr int kFullFan = 4;
constexpr int kSmallFanOffset = 4;
constexpr int kFanBase = 800;
constexpr int kFanStep = 10;
constexpr int kClockGap = 10;
constexpr int kRaisedSlot = 3;

} // namespace

TableScene::TableScene(
    const platform::ResourceStore& pictures, platform::ScreenSize screen, int handCards, int topRowCards)
    : layout(state, main, hero, pictures, tables, neighbours, neighbours)
    , hands(state, main, layout.places, pictures, tables, neighbours)
{
    const session::ScreenFit fit = session::FitToScreen(screen);
    state.UiScale = fit.UiScale;
    // A scale below 1 selects the small picture tables here and the small fan pictures further
    // down.
    const bool small = fit.UiScale < 1.0;
    main.form.Move(0, 0, fit.windowWidth, fit.windowHeight);
    main.Pic1.Move(fit.pic1Left, fit.pic1Top, fit.pic1Width, fit.pic1Height);
    main.Pic1.SetBackColour(kFelt);
    tables = BuildImageTables(small);
    layout.LayoutTablePanels();
    layout.LayoutTableCards();
    layout.ResetTable();

    const char* names[] = {"我自己", "左家", "对家", "右家"};
    for (int p = 0; p < forms::kPositions; ++p) {
        // The avatar table is read every fifth entry: positions 0 to 3 take entries 0, 5, 10 and
        // 15.
        LoadGifInto(pictures, *main.Tou[p], tables.AvatarRes[static_cast<std::size_t>(5 * p)]);
        main.Nid[p]->SetCaption(names[p]);
        main.Cash[p]->SetCaption("金币 " + std::to_string(12000 + 1000 * p));
        main.Level[p]->SetCaption("等级 3");
        main.Nid[p]->SetForeColour(ui::kWhite);
        main.Cash[p]->SetForeColour(ui::kWhite);
        main.Level[p]->SetForeColour(ui::kWhite);
    }

    // The own hand: two decks' worth of ranks and suits in no order, one card raised.
    auto& own = state.PlayerRecords[0];
    for (int i = 0; i < handCards; ++i) {
        // Ranks step by 7 modulo 13 from 3, so any 13 consecutive cards cover every rank once. For
        // example, i = 2 gives rank 3 + 14 % 13 = 4 with suit bit 1 << 2 = 4.
        own.cards[static_cast<std::size_t>(i)] = rules::MakeCard(3 + (i * 7) % 13, 1 << (i % 4), i);
        layout.places.positions[0].CardSlot[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i);
    }
    own.count = static_cast<std::int16_t>(handCards);
    hands.ArrangeHand(0, handCards);
    // Slot 3 exists only when the hand holds at least four cards.
    if (handCards > kRaisedSlot)
        hands.RaiseCard(*hands.SlotControl(0, kRaisedSlot));

    // The opponents: full fans, a bid bubble each, ready marks.
    for (int p = 1; p < forms::kPositions; ++p) {
        ui::ImageControl& fan = *main.shanImage[static_cast<std::size_t>(p - 1)];
        // For example, position 1 at full scale uses 800 + 10 + 4 = 814, and on a small screen
        // 818.
        const int id = kFanBase + kFanStep * p + kFullFan + (small ? kSmallFanOffset : 0);
        LoadGifInto(pictures, fan, id);
        const auto [width, height] = PlaceholderPictures::SizeOf(id);
        fan.SetWidth(width);
        fan.SetHeight(height);
        fan.SetVisible(true);
        // 4 * (p - 1) + p - 1 equals 5 * (p - 1), so the bubbles come from entries 0, 5 and 10.
        LoadGifInto(pictures, *main.Speak[p], tables.BubbleRes[static_cast<std::size_t>(4 * (p - 1) + p - 1)]);
        main.Speak[p]->SetVisible(true);
        LoadGifInto(pictures, *main.OK[p], tables.ReadyRes[static_cast<std::size_t>(p - 1)]);
        main.OK[p]->SetVisible(true);
    }

    for (int n = 0; n < 3; ++n)
        main.Operation[static_cast<std::size_t>(n)]->SetVisible(true);
    for (ui::ImageControl* back : main.imgDiPai)
        back->SetVisible(true);

    // The clock beside the play button, as the turn clock stands for the local turn.
    const ui::ImageControl& play = *main.Operation[0];
    LoadGifInto(pictures, main.Time_Img, PlaceholderPictures::kClockId);
    main.Time_Img.Move(play.Left() + play.Width() + kClockGap, play.Top());
    // The digit offsets are rounded after scaling: at 0.78125 they become 38 and 4 pixels.
    main.Number.Move(main.Time_Img.Left() + static_cast<int>(std::lround(48 * state.UiScale)),
        main.Time_Img.Top() + static_cast<int>(std::lround(5 * state.UiScale)));
    main.Number.SetCaption("15");
    main.Number.SetForeColour(ui::kGreen);
    main.Time_Img.SetVisible(true);
    main.Number.SetVisible(true);

    // The top player's cards face up.
    auto& top = state.PlayerRecords[2];
    for (int i = 0; i < topRowCards; ++i) {
        top.cards[static_cast<std::size_t>(i)] = rules::MakeCard(9 + i % 6, 4, 100 + i);
        layout.places.positions[2].CardSlot[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i);
    }
    top.count = static_cast<std::int16_t>(topRowCards);
    hands.ArrangeHand(2, topRowCards);
}

int TableScene::OtherVisiblePictures() const
{
    int visible = 0;
    // Only image controls that are shown and hold a picture are counted, and controls named
    // cardImage0 (the own hand) are skipped.
    for (const auto& control : main.form.Controls())
        if (control->Kind() == ui::ControlKind::Image && control->IsShown() && !control->GetPicture().IsNone()
            && control->Name() != "cardImage0")
            ++visible;
    return visible;
}

} // namespace qfpy::table::testing
