#pragma once

// Pictures of our own beyond the numbered image set the game's tables name: the table
// backgrounds and bars, the window's skin and caption buttons, the turn clock, the landlord
// mark, the advertisement frame, the location strip, the pack being dealt, the illegal-play
// banner, the finishing-order marks, the chat's speech bubbles, the dialogs' buttons and the side
// windows' backgrounds. All are compiled in with the rest under type "GIF";
// the ids start at 900, above every id of the numbered set (3..841).

namespace qfpy::table {

// Table surface pictures: the green felt at both scales (Pic1 at 1024 x 768, Pic2 at
// 800 x 600), and the two alternatives the sound settings switch between (pic3, pic4).
inline constexpr int kTableBackground = 900; // 1024 x 768
inline constexpr int kTableBackgroundSmall = 901; // 800 x 600
inline constexpr int kTableBackgroundBlue = 902; // 1024 x 768
inline constexpr int kTableBackgroundRed = 903; // 1024 x 768

inline constexpr int kBottomBar = 910; // imgDilan, 1024 x 117
inline constexpr int kTopBar = 911; // imgDinglan, 1024 x 96

// The skin frame, 46 x 220 pixels: a 20-pixel top band and 8-pixel edges, cut into eight pieces.
inline constexpr int kSkin = 920;
// Caption buttons, 18 x 16: normal, hover, pressed.
inline constexpr int kCloseNormal = 921;
inline constexpr int kCloseHover = 922;
inline constexpr int kClosePressed = 923;
inline constexpr int kMinimizeNormal = 924;
inline constexpr int kMinimizeHover = 925;
inline constexpr int kMinimizePressed = 926;
inline constexpr int kWindowIcon = 927; // 16 x 16

inline constexpr int kTurnClock = 930; // Time_Img, 81 x 38; the digits go 48 pixels in
inline constexpr int kLandlordMark = 931; // imgDizhu, 36 x 36
inline constexpr int kAdvertFrame = 932; // Bird, 82 x 80
inline constexpr int kLocationStrip = 933; // imgLocation, 394 x 39
inline constexpr int kDealStack = 934; // imgFaPai, the pack being dealt, 90 x 120
inline constexpr int kIllegalPlayBanner = 940; // ChuPai, 178 x 63
inline constexpr int kIllegalPlayBannerSmall = 941; // the same on the small table, 139 x 49
// Both banners are drawn on a key colour (the top-left pixel) that the notice's shape leaves
// out, so the table shows round the banner's rounded corners.
inline constexpr int kIllegalPlayBannerSmallWidth = 139;
inline constexpr int kIllegalPlayBannerSmallHeight = 49;

// Finishing-order marks for the first three players to empty their hands, 57 x 29.
inline constexpr int kFinishedFirst = 950;
inline constexpr int kFinishedSecond = 951;
inline constexpr int kFinishedThird = 952;

// The exit and notice dialogs' buttons, three pictures each from the first: normal, hover,
// pressed. Leave and cancel of the exit dialog 65 x 30, OK and cancel of the notice 70 x 30.
inline constexpr int kExitLeaveButton = 970;
inline constexpr int kExitCancelButton = 973;
inline constexpr int kNoticeOkButton = 976;
inline constexpr int kNoticeCancelButton = 979;
inline constexpr int kButtonHover = 1; // added to the first picture
inline constexpr int kButtonPressed = 2;

// Backgrounds of the side windows, each the window's size on the full-size table (the small
// table stretches them with the window): paper in a wooden frame.
inline constexpr int kScoreBoardBack = 985;
inline constexpr int kRecordsBack = 986;
inline constexpr int kSettingsBack = 987;
inline constexpr int kExitDialogBack = 988;
inline constexpr int kNoticeDialogBack = 989;
struct BackSize {
    int width;
    int height;
};
inline constexpr BackSize kScoreBoardBackSize{726, 464};
inline constexpr BackSize kRecordsBackSize{576, 374};
inline constexpr BackSize kSettingsBackSize{261, 322};
inline constexpr BackSize kExitDialogBackSize{240, 130};
inline constexpr BackSize kNoticeDialogBackSize{260, 140};

// The chat's speech bubbles, 200 x 100, one per table position (960 + position), each with its
// tail towards that seat on a uniform key colour (the top-left pixel) that the window's shape
// leaves out.
inline constexpr int kSpeakBoxFirst = 960;
inline constexpr int kSpeakBoxWidth = 200;
inline constexpr int kSpeakBoxHeight = 100;

} // namespace qfpy::table
