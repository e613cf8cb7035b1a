#pragma once

// The windows of the table as models: every named control created once, with the names the
// game code uses. Where each control sits and what it shows is decided by the table layout and
// the game; here they only exist.

#include <array>
#include <string>
#include <vector>

#include "platform/ui/form.h"

namespace qfpy::forms {

inline constexpr int kPositions = 4;
inline constexpr int kCardSlots = 33;
inline constexpr int kBarButtons = 9;

// Button bar members (AnNiu).
enum BarButton : int {
    kBarSend = 0,
    kBarChat = 1,
    kBarStart = 2, // later the continue button
    kBarSettings = 3,
    kBarHide = 4,
    kBarRecord = 5,
    kBarHistory = 6,
    kBarRules = 7,
    kBarExit = 8,
};

// The table window. Every table element is a child of the table surface Pic1.
struct MainForm {
    MainForm();
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    ui::Form form{"MainForm"};
    ui::PictureSurface& Pic1;
    ui::PictureSurface& Pic2; // hidden; holds the small-screen background
    ui::PictureSurface& pic3; // hidden; the two backgrounds the sound settings switch between
    ui::PictureSurface& pic4;
    ui::ImageControl& imgDilan;
    ui::ImageControl& imgDinglan;

    std::vector<ui::ImageControl*> Tou; // avatars by position
    std::vector<ui::Label*> Nid;
    std::vector<ui::Label*> Cash;
    std::vector<ui::Label*> Level;
    std::vector<ui::ImageControl*> AnNiu;
    // A pressed bar button ignores clicks until its flag is cleared; hover flags drive the
    // hover pictures.
    std::array<bool, kBarButtons> AnNiuPressed{};
    std::array<bool, kBarButtons> AnNiuHover{};
    // The start button was clicked since the window loaded or the session was last reset.
    bool StartButtonClicked = false;
    std::vector<ui::ImageControl*> OK; // ready marks by position
    std::vector<ui::ImageControl*> first; // finishing-order marks by position
    ui::Label& Location;
    ui::ImageControl& imgLocation;
    ui::ImageControl& imgword1;
    ui::ImageControl& imgword2;
    std::array<std::vector<ui::ImageControl*>, kPositions> cardImage; // cardImage0..cardImage3
    std::vector<ui::ImageControl*> shanImage;
    std::vector<ui::ImageControl*> imgDiPai;
    ui::ImageControl& imgFaPai;
    std::vector<ui::ImageControl*> imgCardMove;
    std::vector<ui::ImageControl*> Operation;
    std::vector<ui::ImageControl*> tanOperation;
    std::vector<ui::ImageControl*> btnJiaofen;
    ui::ImageControl& Time_Img;
    ui::Label& Number;
    ui::ImageControl& imgDizhu;
    std::vector<ui::Label*> Lab_Score;
    std::vector<ui::ImageControl*> Speak;
    std::vector<ui::ListBox*> Sysmsg;
    ui::Label& Lbchat;
    ui::TextBox& Chat;
    ui::ImageControl& Bird;
    ui::WebView& WebBrowser1;
    ui::ImageControl& imgBeishu;
    ui::Label& lblBeishu;
    ui::AnimatedPicture& bombPlayer;

    // The window's own frame, painted on screens larger than the design table; all hidden until
    // then. Skin holds the frame picture, SkinPiece(0..7) are its eight pieces on the form. Of
    // the caption buttons ImgClose and ImgMin, member 0 is the button and members 1, 2, 3 hold
    // its normal, hover and pressed pictures. LbMove is the title strip the window is dragged
    // by, lcaption the product name on it, ImgIcon the window's icon.
    ui::ImageControl& Skin;
    std::vector<ui::ImageControl*> SkinPiece;
    std::vector<ui::ImageControl*> ImgClose;
    std::vector<ui::ImageControl*> ImgMin;
    ui::ImageControl& ImgIcon;
    ui::Label& lcaption;
    ui::Label& LbMove;
};

// The player information panel: nine captions Label1..Label9 and the nine values Inf(0..8)
// beside them, on a panel face.
struct InformationForm {
    static constexpr int kRows = 9;
    InformationForm();
    ui::Form form{"Information"};
    ui::PictureSurface& Face;
    std::vector<ui::Label*> Label; // Label[0] is Label1
    std::vector<ui::Label*> Inf;
};

// The score board: the result sheets of a hand, the four players side by side, each with his
// avatar and name over his sheet State(p) and his final line State(p + 4) under it.
struct ScoreForm {
    ScoreForm();
    // Places every control for the table's scale (design pixels times `scale`).
    void LayOut(double scale);
    ui::Form form{"Score"};
    ui::ImageControl& Back; // the background picture, behind everything, never hit by the mouse
    std::vector<ui::Label*> ID;
    std::vector<ui::ImageControl*> Tou;
    std::vector<ui::ListBox*> State; // State(p) the sheet of position p, State(p + 4) its column
    ui::ImageControl& Image1; // close
};

// The records panel: one row per settled hand, the hand numbers (Num) at the left and one
// column of final totals per player (Grade) under his avatar and name, the cumulative totals
// (sunScore) in the bottom row.
struct HeroForm {
    HeroForm();
    // Places every control for the table's scale (design pixels times `scale`).
    void LayOut(double scale);
    ui::Form form{"Hero"};
    ui::ImageControl& Back; // the background picture, behind everything, never hit by the mouse
    ui::Label& Label1;
    ui::Label& Label2;
    ui::ListBox& Num;
    std::vector<ui::ListBox*> Grade;
    std::vector<ui::Label*> sunScore;
    std::vector<ui::Label*> ID;
    std::vector<ui::ImageControl*> Tou;
    ui::ImageControl& Image1; // close
};

// The turn clock's digits: green, red below kCountdownWarningSeconds.
inline constexpr ui::Colour kCountdownGreen = 0xFF00;
inline constexpr ui::Colour kCountdownRed = 0xFF;
inline constexpr int kCountdownWarningSeconds = 6;
constexpr ui::Colour CountdownColour(int seconds)
{
    return seconds < kCountdownWarningSeconds ? kCountdownRed : kCountdownGreen;
}

// A number as the labels and sheets show it: the shortest decimal text that reads back as the
// same value, never with an exponent ("1000000000000000", "0.1", "-300").
std::string NumberText(double value);

// Puts `form` in the middle of the table window `table`.
void CentreOver(ui::Form& form, const ui::Form& table);

// The notice dialog: a text and two buttons, OK and cancel, 70 x 30, on its background picture
// (Back, behind everything, never hit by the mouse).
struct NoticeDialog {
    NoticeDialog();
    // Places every control for the table's scale (design pixels times `scale`).
    void LayOut(double scale);
    ui::Form form{"frmOtherExit"};
    ui::ImageControl& Back;
    ui::Label& Label1;
    ui::ImageControl& cmdOK;
    ui::ImageControl& cmdCancel;
};

// The exit dialog: the question, the running-hand warning, leave and cancel buttons, 65 x 30,
// on its background picture.
struct ExitDialog {
    ExitDialog();
    // Places every control for the table's scale (design pixels times `scale`).
    void LayOut(double scale);
    ui::Form form{"frmExit"};
    ui::ImageControl& Back;
    ui::Label& Label1;
    ui::Label& Label2;
    ui::ImageControl& cmdLeave;
    ui::ImageControl& cmdCancel;
};

// The illegal-play notice: a borderless window whose whole face is one banner picture, 178 x 63
// on the full-size table and 139 x 49 on the small one.
struct ChuPaiForm {
    ChuPaiForm();
    void LayOut(double scale);
    ui::Form form{"ChuPai"};
    ui::ImageControl& Image1;
};

// The reconnect window: never shown. It stands for the reconnect driver, whose start and attempt
// timers the session keeps.
struct ReconnectWindow {
    ReconnectWindow() { form.Hide(); }
    ui::Form form{"frmReconnect"};
};

} // namespace qfpy::forms
