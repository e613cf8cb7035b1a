#include "table/table_layout.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "table/hand_layout.h"

namespace qfpy::table {

namespace {

// Every position below is in pixels of the 1024 x 768 design table unless it says otherwise.
struct Point {
    double x;
    double y;
};

struct Box {
    double left;
    double top;
    double width;
    double height;
};

// Avatars: the own one larger, at the bottom left; the others along the top.
constexpr std::array<Box, forms::kPositions> kAvatars{{
    {10, 668, 85, 90},
    {7, 15, 70, 62},
    {350, 15, 70, 62},
    {693, 15, 70, 62},
}};

// Name, coins and level: one column per position, three lines each.
constexpr std::array<double, forms::kPositions> kPanelLefts{181, 165, 509, 852};
constexpr std::array<double, 3> kOwnPanelTops{700, 724, 744};
constexpr std::array<double, 3> kOtherPanelTops{15, 40, 64};
// Short of the ticker lines, which start at 312.
constexpr double kPanelWidth = 125;
constexpr double kPanelHeight = 18;

// The button bar: send on its own, then two rows of four.
constexpr Box kSendButton{573, 730, 50, 30};
constexpr std::array<double, 4> kBarLefts{648, 718, 788, 858};
constexpr double kBarTopRow = 699;
constexpr double kBarBottomRow = 731;
constexpr double kBarWidth = 60;
constexpr double kBarHeight = 30;
constexpr int kBarButtonsPerRow = 4;

// Ready and finishing marks share their spots; the pictures are 57 x 29.
constexpr std::array<Point, forms::kPositions> kMarkSpots{{{460, 630}, {60, 280}, {460, 88}, {900, 280}}};
constexpr double kMarkWidth = 57;
constexpr double kMarkHeight = 29;

// Location text and the strip behind it, with the two quick-phrase tabs on the strip.
constexpr Box kLocationLabel{760, 668, 250, 20};
constexpr Box kLocationStrip{632, 654, 394, 39};
constexpr Box kPhraseTab1{640, 659, 57, 13};
constexpr Box kPhraseTab2{640, 675, 57, 13};

// Bid and play bubbles; the top player's hangs off the lower right of the avatar.
constexpr Point kOwnBubble{94, 513};
constexpr Point kLeftBubble{8, 280};
constexpr Point kRightBubble{936, 280};
constexpr double kTopBubbleAvatarFraction = 0.8;
constexpr double kBubbleWidth = 131;
constexpr double kBubbleHeight = 102;

// The two ticker lines. At full scale the top and height are pixels as they stand.
constexpr double kTickerLeft = 312;
constexpr double kTickerWidth = 281;
constexpr int kTickerTop = 696;
constexpr double kTickerTopSmall = 693;
constexpr double kTickerHeight = 13;
constexpr int kSmallFont = 8;
constexpr int kOwnScoreSmallFont = 10;
constexpr int kCountdownSmallFont = 12;
constexpr int kCountdownFont = 13;
// Names, coins, levels and the location in cream on the dark wood of the bars and the strip
// (0x00BBGGRR; more than 7 : 1 against the lightest wood).
constexpr ui::Colour kBarText = 0xC8F0FF;

// The chat switch: pixels as they stand at full scale, a shorter box on small screens.
constexpr Box kChatSwitch{594, 695, 25, 33};
constexpr Box kChatSwitchSmall{594, 685, 25, 20};
constexpr Box kChatInput{312, 732, 250, 33};
// The advertisement frame, with the web view two pixels inside.
constexpr Box kAdvertFrame{936, 680, 82, 80};
constexpr int kAdvertInset = 2;

// The turn clock rests below the visible table until it is shown next to a player; its
// digits sit 48 right of and 5 below its corner.
constexpr Box kClock{920, 778, 81, 38};
// The landlord mark's size; the bidding places it, at its spots clear of the first card of a
// 33-card hand at both scales.
constexpr double kLandlordMarkSize = 36;
constexpr Point kClockDigitsOffset{48, 5};
constexpr double kClockDigitsSize = 24;

// Card controls.
constexpr double kOwnCardWidth = 90;
constexpr double kOwnCardHeight = 120;
constexpr double kMovingCardWidth = 80;
constexpr double kMovingCardHeight = 108;

// Card-back fans of the three opponents; small screens draw them squeezed to 150 pixels.
constexpr std::array<Point, kOpponents> kFanSpots{{{0, 240}, {400, 90}, {800, 240}}};
constexpr double kFanBox = 200;
constexpr int kFanBoxSmall = 150;

// The bottom cards lie in a row of overlapping backs.
constexpr Point kBottomCards{420, 320};
constexpr double kBottomCardStep = 20;
// Face-down pictures: the full card back, the small card back on small screens.
constexpr int kCardBackId = 18;
constexpr int kSmallCardBackId = 520;
constexpr ImageSize kCardBackSize{78, 103};
constexpr ImageSize kSmallCardBackSize{61, 81};

// The deal image, where the moving cards also start.
constexpr Box kDealImage{457, 280, 90, 120};

// Play buttons: play at the right, hint and pass each 1.3 button widths further left; sort,
// last round and reselect continue the row with their own smaller size.
constexpr Box kPlayButton{556, 470, 60, 40};
constexpr double kPlayButtonStep = 1.3;
constexpr int kLargePlayButtons = 3;
constexpr double kSmallPlayButtonWidth = 62;
constexpr double kSmallPlayButtonHeight = 25;

constexpr std::array<Point, 2> kShowHandButtons{{{448, 470}, {544, 470}}};
constexpr double kChoiceButtonWidth = 66;
constexpr double kChoiceButtonHeight = 38;
constexpr double kChoiceButtonTop = 470;
// The bid buttons get their lefts when shown; until then they stand in a row.
constexpr double kBidButtonsLeft = 350;
constexpr double kBidButtonStep = 80;

// Fan picture sizes, pixels at full scale (the pictures of small screens are their own).
constexpr std::array<FanSizeTable, kOpponents> kFanSizes{{
    {{{108, 200}, {240, 200}, {240, 200}, {240, 200}}},
    {{{146, 126}, {220, 175}, {220, 175}, {220, 175}}},
    {{{216, 200}, {240, 200}, {240, 200}, {240, 200}}},
}};

// The bomb animation's box.
constexpr Box kBomb{400, 180, 225, 225};

// Per-position display points: the first is the position's anchor, the second a further point
// the plays of positions 1..3 use.
constexpr std::array<Point, forms::kPositions> kFirstPoints{{{500, 430}, {170, 300}, {300, 195}, {550, 300}}};
constexpr std::array<Point, forms::kPositions> kSecondPoints{{{0, 0}, {100, 280}, {600, 280}, {250, 280}}};

// Score labels; the left one moves 3 pixels right on small screens, the right one stands at a
// fixed pixel left at full scale and 15 pixels left of its scaled spot on small screens.
constexpr std::array<Point, forms::kPositions> kScoreSpots{{{634, 482}, {216, 354}, {478, 206}, {732, 354}}};
constexpr int kLeftScoreSmallShift = 3;
constexpr int kRightScoreSmallShift = 15;
constexpr double kScoreWidth = 60;
constexpr double kScoreHeight = 20;

constexpr int kOwn = 0;
constexpr int kLeftPlayer = 1;
constexpr int kTopPlayer = 2;
constexpr int kRightPlayer = 3;

template <class T> void HideAll(const std::vector<T*>& controls)
{
    for (T* c : controls)
        c->SetVisible(false);
}

std::int16_t Stored(double pixels)
{
    return static_cast<std::int16_t>(std::lround(pixels));
}

} // namespace

TableLayout::TableLayout(state::TableState& state, forms::MainForm& main, forms::HeroForm& hero,
    const platform::ResourceStore& resources, const ImageTables& tables, ResetNeighbours& resetNeighbours,
    WindowNeighbours& windowNeighbours)
    : m_state(state)
    , m_main(main)
    , m_hero(hero)
    , m_resources(resources)
    , m_tables(tables)
    , m_resetNeighbours(resetNeighbours)
    , m_windowNeighbours(windowNeighbours)
{
    for (auto& position : places.positions)
        position.CardSlot.fill(kClearedSlot);
}

int TableLayout::X(double designUnits) const
{
    return static_cast<int>(std::lround(designUnits * m_state.UiScale));
}

int TableLayout::Y(double designUnits) const
{
    return static_cast<int>(std::lround(designUnits * m_state.UiScale));
}

bool TableLayout::SmallScreen() const
{
    return m_state.UiScale < 1.0;
}

void TableLayout::LayoutTablePanels()
{
    auto& m = m_main;
    const bool small = SmallScreen();
    for (int p = 0; p < forms::kPositions; ++p) {
        const Box& a = kAvatars[p];
        m.Tou[p]->Move(X(a.left), Y(a.top), X(a.width), Y(a.height));
        m.Tou[p]->SetStretch(true);
        const auto& tops = p == kOwn ? kOwnPanelTops : kOtherPanelTops;
        ui::Label* lines[] = {m.Nid[p], m.Cash[p], m.Level[p]};
        for (std::size_t line = 0; line < tops.size(); ++line)
            lines[line]->Move(X(kPanelLefts[p]), Y(tops[line]), X(kPanelWidth), Y(kPanelHeight));
        for (ui::Label* line : lines)
            line->SetForeColour(kBarText);
        if (small) {
            m.Cash[p]->SetFontSize(kSmallFont);
            m.Level[p]->SetFontSize(kSmallFont);
        }
        // The marks' pictures have one size: the small table squeezes them into their boxes.
        const Point& mark = kMarkSpots[p];
        m.OK[p]->Move(X(mark.x), Y(mark.y), X(kMarkWidth), Y(kMarkHeight));
        m.OK[p]->SetStretch(small);
        m.first[p]->Move(X(mark.x), Y(mark.y), X(kMarkWidth), Y(kMarkHeight));
        m.first[p]->SetStretch(small);
    }

    m.AnNiu[forms::kBarSend]->Move(
        X(kSendButton.left), Y(kSendButton.top), X(kSendButton.width), Y(kSendButton.height));
    for (int b = forms::kBarChat; b < forms::kBarButtons; ++b) {
        const int column = (b - forms::kBarChat) % kBarButtonsPerRow;
        const double top = b - forms::kBarChat < kBarButtonsPerRow ? kBarTopRow : kBarBottomRow;
        m.AnNiu[b]->Move(X(kBarLefts[column]), Y(top), X(kBarWidth), Y(kBarHeight));
    }
    // The small table's bar pictures (and the send button's, which has no small one) are fitted
    // to their scaled boxes.
    for (ui::ImageControl* button : m.AnNiu)
        button->SetStretch(small);
    // Normal pictures: pairs 0..2 are send, chat, start; pair 3 (continue) takes the place of
    // start after a hand, so buttons 3..8 use pairs 4..9.
    constexpr int kFirstPairAfterContinue = 3;
    for (int b = 0; b < forms::kBarButtons; ++b) {
        const int entry = b < kFirstPairAfterContinue ? 2 * b : 2 * b + 2;
        LoadGifInto(m_resources, *m.AnNiu[b], m_tables.BarButtonRes[static_cast<std::size_t>(entry)]);
    }
    m.AnNiuPressed.fill(false);
    m.AnNiuHover.fill(false);
    m.AnNiuPressed[forms::kBarStart] = true;

    m.Location.Move(X(kLocationLabel.left), Y(kLocationLabel.top), X(kLocationLabel.width), Y(kLocationLabel.height));
    m.Location.SetForeColour(kBarText);
    m.imgLocation.Move(
        X(kLocationStrip.left), Y(kLocationStrip.top), X(kLocationStrip.width), Y(kLocationStrip.height));
    m.imgLocation.SetStretch(true);
    m.imgword1.Move(X(kPhraseTab1.left), Y(kPhraseTab1.top), X(kPhraseTab1.width), Y(kPhraseTab1.height));
    m.imgword2.Move(X(kPhraseTab2.left), Y(kPhraseTab2.top), X(kPhraseTab2.width), Y(kPhraseTab2.height));

    const ui::ImageControl& topAvatar = *m.Tou[kTopPlayer];
    const Point bubbles[] = {
        {static_cast<double>(X(kOwnBubble.x)), static_cast<double>(Y(kOwnBubble.y))},
        {static_cast<double>(X(kLeftBubble.x)), static_cast<double>(Y(kLeftBubble.y))},
        {topAvatar.Left() + kTopBubbleAvatarFraction * topAvatar.Width(),
            topAvatar.Top() + kTopBubbleAvatarFraction * topAvatar.Height()},
        {static_cast<double>(X(kRightBubble.x)), static_cast<double>(Y(kRightBubble.y))},
    };
    for (int p = 0; p < forms::kPositions; ++p)
        m.Speak[p]->Move(static_cast<int>(std::lround(bubbles[p].x)), static_cast<int>(std::lround(bubbles[p].y)),
            X(kBubbleWidth), Y(kBubbleHeight));

    const int tickerTop = small ? Y(kTickerTopSmall) : kTickerTop;
    const int tickerHeight = small ? Y(kTickerHeight) : static_cast<int>(kTickerHeight);
    for (std::size_t line = 0; line < m.Sysmsg.size(); ++line)
        m.Sysmsg[line]->Move(
            X(kTickerLeft), tickerTop + static_cast<int>(line) * tickerHeight, X(kTickerWidth), tickerHeight);

    if (small) {
        m.Lbchat.Move(
            X(kChatSwitchSmall.left), Y(kChatSwitchSmall.top), X(kChatSwitchSmall.width), Y(kChatSwitchSmall.height));
        m.Lbchat.SetFontSize(kSmallFont);
    } else {
        m.Lbchat.Move(static_cast<int>(kChatSwitch.left), static_cast<int>(kChatSwitch.top),
            static_cast<int>(kChatSwitch.width), static_cast<int>(kChatSwitch.height));
    }
    m.Chat.Move(X(kChatInput.left), Y(kChatInput.top), X(kChatInput.width), Y(kChatInput.height));
    m.Bird.Move(X(kAdvertFrame.left), Y(kAdvertFrame.top), X(kAdvertFrame.width), Y(kAdvertFrame.height));
    m.Bird.SetStretch(small);
    m.WebBrowser1.Move(
        m.Bird.Left() + kAdvertInset, m.Bird.Top() + kAdvertInset, X(kAdvertFrame.width), Y(kAdvertFrame.height));
    // The web view shows only once the login answer names a page; until then the frame's own
    // picture shows.
    m.WebBrowser1.SetVisible(false);

    // The strip lies under the location text and the phrase tabs.
    m.imgLocation.BringToFront();
    m.Location.BringToFront();
    m.imgword1.BringToFront();
    m.imgword2.BringToFront();

    m.Time_Img.Move(X(kClock.left), Y(kClock.top), X(kClock.width), Y(kClock.height));
    m.Time_Img.SetStretch(small);
    m.imgDizhu.Move(m.imgDizhu.Left(), m.imgDizhu.Top(), X(kLandlordMarkSize), Y(kLandlordMarkSize));
    m.imgDizhu.SetStretch(small);
    m.Number.Move(m.Time_Img.Left() + X(kClockDigitsOffset.x), m.Time_Img.Top() + Y(kClockDigitsOffset.y),
        X(kClockDigitsSize), Y(kClockDigitsSize));
    // The digits stand in the middle of the clock's dark panel.
    m.Number.SetAlign(ui::Alignment::Center);
    m.Number.SetBold(true);
    m.Number.SetFontSize(small ? kCountdownSmallFont : kCountdownFont);
}

void TableLayout::LayoutTableCards()
{
    auto& m = m_main;
    const bool small = SmallScreen();
    const int restingTop = RestingTop(m_state.UiScale);
    for (ui::ImageControl* card : m.cardImage[kOwn])
        card->Move(0, restingTop, X(kOwnCardWidth), Y(kOwnCardHeight));
    for (int p = kLeftPlayer; p < forms::kPositions; ++p)
        for (ui::ImageControl* card : m.cardImage[p])
            card->Move(0, 0, X(kSideCardWidth), Y(kSideCardHeight));

    for (int f = 0; f < kOpponents; ++f) {
        ui::ImageControl& fan = *m.shanImage[f];
        if (small) {
            fan.Move(X(kFanSpots[f].x), Y(kFanSpots[f].y), kFanBoxSmall, kFanBoxSmall);
            fan.SetStretch(true);
        } else {
            fan.Move(X(kFanSpots[f].x), Y(kFanSpots[f].y), X(kFanBox), Y(kFanBox));
        }
    }

    LoadBottomCardBacks();

    m.imgFaPai.Move(X(kDealImage.left), Y(kDealImage.top), X(kDealImage.width), Y(kDealImage.height));
    m.imgFaPai.SetStretch(small);
    for (ui::ImageControl* moving : m.imgCardMove) {
        moving->Move(X(kDealImage.left), Y(kDealImage.top), X(kMovingCardWidth), Y(kMovingCardHeight));
        moving->SetStretch(true);
    }

    double left = kPlayButton.left;
    for (int n = 0; n < static_cast<int>(m.Operation.size()); ++n) {
        const bool large = n < kLargePlayButtons;
        const double width = large ? kPlayButton.width : kSmallPlayButtonWidth;
        const double height = large ? kPlayButton.height : kSmallPlayButtonHeight;
        if (n > 0)
            left -= kPlayButtonStep * width;
        ui::ImageControl& button = *m.Operation[n];
        button.Move(X(left), Y(kPlayButton.top), X(width), Y(height));
        // The play button pictures exist at one size only; small screens squeeze them.
        button.SetStretch(small);
        const int entry = large ? 3 * n : 2 * n + 3;
        LoadGifInto(m_resources, button, m_tables.PlayButtonRes[static_cast<std::size_t>(entry)]);
    }

    for (std::size_t i = 0; i < m.tanOperation.size(); ++i) {
        m.tanOperation[i]->Move(
            X(kShowHandButtons[i].x), Y(kShowHandButtons[i].y), X(kChoiceButtonWidth), Y(kChoiceButtonHeight));
        m.tanOperation[i]->SetStretch(true);
    }
    for (std::size_t k = 0; k < m.btnJiaofen.size(); ++k) {
        m.btnJiaofen[k]->Move(X(kBidButtonsLeft + kBidButtonStep * static_cast<double>(k)), Y(kChoiceButtonTop),
            X(kChoiceButtonWidth), Y(kChoiceButtonHeight));
        m.btnJiaofen[k]->SetStretch(true);
    }

    m.imgBeishu.SetVisible(false);
    m.lblBeishu.SetVisible(false);
    places.FanSizes = kFanSizes;
}

void TableLayout::LoadBottomCardBacks()
{
    const bool small = SmallScreen();
    const int back = small ? kSmallCardBackId : kCardBackId;
    const ImageSize size = small ? kSmallCardBackSize : kCardBackSize;
    for (std::size_t i = 0; i < m_main.imgDiPai.size(); ++i) {
        ui::ImageControl& card = *m_main.imgDiPai[i];
        LoadGifInto(m_resources, card, back);
        card.Move(
            X(kBottomCards.x + kBottomCardStep * static_cast<double>(i)), Y(kBottomCards.y), size.width, size.height);
        card.SetVisible(false);
    }
}

void TableLayout::PlaceAnchors()
{
    for (int p = 0; p < forms::kPositions; ++p) {
        PositionLayout& position = places.positions[static_cast<std::size_t>(p)];
        position.anchorX = Stored(kFirstPoints[p].x * m_state.UiScale);
        position.anchorY = Stored(kFirstPoints[p].y * m_state.UiScale);
        if (p != kOwn) {
            position.secondX = Stored(kSecondPoints[p].x * m_state.UiScale);
            position.secondY = Stored(kSecondPoints[p].y * m_state.UiScale);
        }
    }
    places.RestingTop = static_cast<std::int16_t>(RestingTop(m_state.UiScale));
}

void TableLayout::PlaceScoreLabels()
{
    const bool small = SmallScreen();
    auto& scores = m_main.Lab_Score;
    for (int p = 0; p < forms::kPositions; ++p) {
        ui::Label& label = *scores[p];
        label.SetVisible(false);
        label.SetCaption("0");
        if (small)
            label.SetFontSize(p == kOwn ? kOwnScoreSmallFont : kSmallFont);
        int left = X(kScoreSpots[p].x);
        int top = Y(kScoreSpots[p].y);
        if (small && p == kLeftPlayer)
            left += kLeftScoreSmallShift;
        if (p == kRightPlayer) {
            left = small ? static_cast<int>(std::lround(kScoreSpots[p].x * m_state.UiScale)) - kRightScoreSmallShift
                         : static_cast<int>(kScoreSpots[p].x);
        }
        label.Move(left, top, X(kScoreWidth), Y(kScoreHeight));
    }
}

void TableLayout::ResetTable()
{
    auto& m = m_main;
    const bool small = SmallScreen();
    ++m_state.TableGeneration;

    m_resetNeighbours.CloseSpeechBubbles();

    m.bombPlayer.Move(X(kBomb.left), Y(kBomb.top), X(kBomb.width), Y(kBomb.height));
    m.imgFaPai.SetVisible(false);
    HideAll(m.Speak);
    m_resetNeighbours.HidePhraseWindow();

    PlaceAnchors();

    for (ui::ImageControl* card : m.cardImage[kOwn]) {
        card->SetVisible(false);
        card->SetEnabled(true);
        card->Move(card->Left(), card->Top(), X(kOwnCardWidth), Y(kOwnCardHeight));
    }
    for (int p = kLeftPlayer; p < forms::kPositions; ++p)
        HideAll(m.cardImage[p]);

    for (ui::ImageControl* fan : m.shanImage) {
        fan->SetStretch(false);
        fan->SetVisible(false);
    }

    PlaceScoreLabels();

    m_resetNeighbours.ClearHandFlow();
    m_resetNeighbours.ClearReconnect();

    HideAll(m.Operation);
    m.Time_Img.SetVisible(false);
    m.Number.SetVisible(false);
    m.imgDizhu.SetVisible(false);
    HideAll(m.first);
    HideAll(m.btnJiaofen);
    HideAll(m.tanOperation);

    LoadBottomCardBacks();

    if (m_state.HandNumber == 0) {
        for (ui::Label* total : m_hero.sunScore)
            total->SetCaption("");
    }

    m.imgFaPai.SetStretch(small);
    m.imgFaPai.Move(X(kDealImage.left), Y(kDealImage.top), X(kDealImage.width), Y(kDealImage.height));
    m.imgFaPai.SetVisible(false);

    HideAll(m.imgCardMove);
}

void TableLayout::WindowResized()
{
    if (m_main.form.GetWindowState() == ui::WindowState::Minimized) {
        WindowMinimized();
        return;
    }
    // On and at once off again: brings the window to the front without moving it.
    m_main.form.SetTopmost(true);
    m_main.form.SetTopmost(false);
    m_windowNeighbours.MinimizeHallWindow();
    if (m_state.QuickTimeout) {
        m_state.QuickTimeout = false;
        m_state.HiddenMode = false;
        m_state.clock.PlayCountdownLength = state::TurnClock::kDefaultPlaySeconds;
    }
    m_state.HiddenByHideKey = false;
    m_state.MissedTurns = 0;
    m_windowNeighbours.SettleSpeechBubbles();
}

void TableLayout::WindowMinimized()
{
    m_windowNeighbours.HideSpeechBubbles();
    m_main.bombPlayer.SetVisible(false);
    m_windowNeighbours.StopSound();
}

} // namespace qfpy::table
