/*
 * Builds the table's side windows and dialogs and places their controls from design-pixel
 * constants. Each window's constructor creates its controls through the Array, Lone and Background
 * helpers, sets their first state and calls its own LayOut(1.0). Any later LayOut call with the
 * table's scale turns every design length into pixels through Scaler. Each LayOut resizes the form
 * before FillWindow stretches the background, because FillWindow reads the form's current size.
 * MainForm only creates the table's controls and sets their starting state. NumberText and
 * CentreOver are free helpers for labels and dialogs.
 */
#include "forms/main_form.h"

#include <charconv>
#include <cmath>
#include <string>

namespace qfpy::forms {

namespace {

// The score board and the records panel, design pixels of the full-size table (scaled with it).
// A sheet holds the 17 or so lines a hand writes without scrolling; its widest line (a room
// value in six figures, or a four-joker bomb line) fits its width.
constexpr int kPanelMargin = 12;
constexpr int kColumnGap = 10;
constexpr int kLabelHeight = 20;
constexpr int kNameGap = 8;
constexpr int kCloseInset = 8; // the close button's gap to the right edge
constexpr int kCloseTop = 6;
constexpr int kCloseWidth = 18; // the caption button picture's own size, never scaled
constexpr int kCloseHeight = 16;
constexpr int kSheetWidth = 168;
constexpr int kScoreAvatarTop = 28;
constexpr int kScoreAvatarWidth = 48; // the 85 x 90 portrait, stretched
constexpr int kScoreAvatarHeight = 51;
constexpr int kScoreNameTop = 44;
constexpr int kSheetTop = 86;
constexpr int kSheetHeight = 320;
constexpr int kFinalTop = kSheetTop + kSheetHeight + 6;
constexpr int kFinalHeight = 40;
// At scale 1 the board is 2 × 12 + 4 × 168 + 3 × 10 = 726 pixels wide. kFinalTop is 86 + 320 + 6 =
// 412, so the board is 412 + 40 + 12 = 464 high.
constexpr int kScoreWidth = 2 * kPanelMargin + kPositions * kSheetWidth + (kPositions - 1) * kColumnGap;
constexpr int kScoreHeight = kFinalTop + kFinalHeight + kPanelMargin;

constexpr int kNumWidth = 96;
constexpr int kGradeWidth = 104;
// The grade columns start after the margin, the hand-number column and one gap: 12 + 96 + 10 =
// 118.
constexpr int kGradeLeft = kPanelMargin + kNumWidth + kColumnGap;
constexpr int kHeroAvatarTop = 22;
constexpr int kHeroAvatarWidth = 40;
constexpr int kHeroAvatarHeight = 43;
constexpr int kHeroNameTop = 68;
constexpr int kHeroListTop = 90;
constexpr int kHeroListHeight = 244;
constexpr int kHeroTotalTop = kHeroListTop + kHeroListHeight + 8;
// The panel is 118 + 4 × 104 + 3 × 10 + 12 = 576 wide. The totals row is at 90 + 244 + 8 = 342, so
// the panel is 342 + 20 + 12 = 374 high.
constexpr int kHeroWidth = kGradeLeft + kPositions * kGradeWidth + (kPositions - 1) * kColumnGap + kPanelMargin;
constexpr int kHeroHeight = kHeroTotalTop + kLabelHeight + kPanelMargin;

// Lists of sheets and totals on a light paper colour (0x00BBGGRR).
constexpr ui::Colour kSheetColour = 0xE8F4FF;

// Design pixels to pixels at the table's scale; smaller type on the small table.
struct Scaler {
    double scale = 1.0;
    // Rounds to the nearest pixel rather than truncating, so 168 at scale 0.8 (134.4) gives 134.
    // Each coordinate is scaled from its own design value, so rounding does not build up across
    // columns.
    int operator()(int designPixels) const { return static_cast<int>(std::lround(designPixels * scale)); }
    // Any scale below 1.0 counts as the small table, so the type drops one point in a single step
    // instead of following the scale.
    int ListFont() const { return scale < 1.0 ? 8 : 9; }
    int NameFont() const { return scale < 1.0 ? 9 : 10; }
};

// There are eight frame pieces. Each caption-button array holds the button plus its normal, hover
// and pressed pictures.
constexpr int kSkinPieces = 8;
constexpr int kCaptionButtonMembers = 4;

// The information panel, pixels: two columns of nine rows on a light face.
constexpr int kInfoMargin = 10;
constexpr int kInfoRowHeight = 22;
constexpr int kInfoCaptionWidth = 72;
constexpr int kInfoValueLeft = kInfoMargin + kInfoCaptionWidth + 8;
constexpr int kInfoWidth = 260;
// Nine rows of 22 plus a 10-pixel margin above and below make 218 pixels. The values start at 10 +
// 72 + 8 = 90.
constexpr int kInfoHeight = 2 * kInfoMargin + 9 * kInfoRowHeight;
constexpr int kInfoCaptionFont = 10;
constexpr int kInfoValueFont = 12;
constexpr ui::Colour kInfoFace = 0xDCF2FF; // 0x00BBGGRR: a warm paper colour
constexpr ui::Colour kInfoCaptionColour = 0x1E3C6E;
constexpr ui::Colour kInfoValueColour = 0x10207A;

// The illegal-play banner, pixels, on the full-size and on the small table.
constexpr int kBannerWidth = 178;
constexpr int kBannerHeight = 63;
constexpr int kBannerSmallWidth = 139;
constexpr int kBannerSmallHeight = 49;

// The dialogs, design pixels of the full-size table (scaled with it).
constexpr int kNoticeWidth = 260;
constexpr int kNoticeHeight = 140;
constexpr int kExitWidth = 240;
constexpr int kExitHeight = 130;
constexpr ui::Colour kWarningInk = 0x10148C; // 0x00BBGGRR: a dark red on the dialog's paper

template <class T>
std::vector<T*> Array(ui::Form& form, const std::string& name, int count, ui::Control* container, bool visible)
{
    // Creates the whole array through the form in one call, every member in the given container,
    // then gives each member the same visibility.
    auto controls = form.AddArray<T>(name, count, container);
    for (T* c : controls)
        c->SetVisible(visible);
    return controls;
}

// A side window's background picture: the first control, so behind all others, stretched over
// the whole window and disabled, so that the mouse goes through it to the window (a press
// anywhere drags the score board).
ui::ImageControl& Background(ui::Form& form)
{
    // Back is declared right after form in every window that uses this helper. Members are
    // initialized in declaration order, so Back really is added first and stays behind the rest.
    ui::ImageControl& back = form.Add<ui::ImageControl>("Back");
    back.SetStretch(true);
    back.SetEnabled(false);
    return back;
}

void FillWindow(ui::ImageControl& back)
{
    // Uses the form's size at the moment of the call, so each LayOut must resize the form before
    // calling this.
    back.Move(0, 0, back.GetForm().Width(), back.GetForm().Height());
}

template <class T> T& Lone(ui::Form& form, const std::string& name, ui::Control* container, bool visible)
{
    // This is the single-control counterpart of Array, used where a control must start hidden or
    // sit outside Pic1.
    T& c = form.Add<T>(name, container);
    c.SetVisible(visible);
    return c;
}

} // namespace

// Members are built in declaration order, so controls are added to the form in that order. Pic1
// exists before every control that names it as container. Pic2, pic3, pic4 and the frame controls
// are placed on the form directly and start hidden.
MainForm::MainForm()
    : Pic1(form.Add<ui::PictureSurface>("Pic1"))
    , Pic2(Lone<ui::PictureSurface>(form, "Pic2", nullptr, false))
    , pic3(Lone<ui::PictureSurface>(form, "pic3", nullptr, false))
    , pic4(Lone<ui::PictureSurface>(form, "pic4", nullptr, false))
    , imgDilan(form.Add<ui::ImageControl>("imgDilan", &Pic1))
    , imgDinglan(form.Add<ui::ImageControl>("imgDinglan", &Pic1))
    , Tou(Array<ui::ImageControl>(form, "Tou", kPositions, &Pic1, true))
    , Nid(Array<ui::Label>(form, "Nid", kPositions, &Pic1, true))
    , Cash(Array<ui::Label>(form, "Cash", kPositions, &Pic1, true))
    , Level(Array<ui::Label>(form, "Level", kPositions, &Pic1, true))
    , AnNiu(Array<ui::ImageControl>(form, "AnNiu", kBarButtons, &Pic1, true))
    , OK(Array<ui::ImageControl>(form, "OK", kPositions, &Pic1, false))
    , first(Array<ui::ImageControl>(form, "first", kPositions, &Pic1, false))
    , Location(form.Add<ui::Label>("Location", &Pic1))
    , imgLocation(form.Add<ui::ImageControl>("imgLocation", &Pic1))
    , imgword1(form.Add<ui::ImageControl>("imgword1", &Pic1))
    , imgword2(form.Add<ui::ImageControl>("imgword2", &Pic1))
    , cardImage{Array<ui::ImageControl>(form, "cardImage0", kCardSlots, &Pic1, false),
          Array<ui::ImageControl>(form, "cardImage1", kCardSlots, &Pic1, false),
          Array<ui::ImageControl>(form, "cardImage2", kCardSlots, &Pic1, false),
          Array<ui::ImageControl>(form, "cardImage3", kCardSlots, &Pic1, false)}
    , shanImage(Array<ui::ImageControl>(form, "shanImage", 3, &Pic1, false))
    , imgDiPai(Array<ui::ImageControl>(form, "imgDiPai", 8, &Pic1, false))
    , imgFaPai(Lone<ui::ImageControl>(form, "imgFaPai", &Pic1, false))
    , imgCardMove(Array<ui::ImageControl>(form, "imgCardMove", 11, &Pic1, false))
    , Operation(Array<ui::ImageControl>(form, "Operation", 6, &Pic1, false))
    , tanOperation(Array<ui::ImageControl>(form, "tanOperation", 2, &Pic1, false))
    , btnJiaofen(Array<ui::ImageControl>(form, "btnJiaofen", 4, &Pic1, false))
    , Time_Img(Lone<ui::ImageControl>(form, "Time_Img", &Pic1, false))
    , Number(Lone<ui::Label>(form, "Number", &Pic1, false))
    , imgDizhu(Lone<ui::ImageControl>(form, "imgDizhu", &Pic1, false))
    , Lab_Score(Array<ui::Label>(form, "Lab_Score", kPositions, &Pic1, false))
    , Speak(Array<ui::ImageControl>(form, "Speak", kPositions, &Pic1, false))
    , Sysmsg(Array<ui::ListBox>(form, "Sysmsg", 2, &Pic1, true))
    , Lbchat(form.Add<ui::Label>("Lbchat", &Pic1))
    , Chat(form.Add<ui::TextBox>("Chat", &Pic1))
    , Bird(form.Add<ui::ImageControl>("Bird", &Pic1))
    , WebBrowser1(form.Add<ui::WebView>("WebBrowser1", &Pic1))
    , imgBeishu(Lone<ui::ImageControl>(form, "imgBeishu", &Pic1, false))
    , lblBeishu(Lone<ui::Label>(form, "lblBeishu", &Pic1, false))
    , bombPlayer(Lone<ui::AnimatedPicture>(form, "bombPlayer", &Pic1, false))
    , Skin(Lone<ui::ImageControl>(form, "Skin", nullptr, false))
    , SkinPiece(Array<ui::ImageControl>(form, "SkinPiece", kSkinPieces, nullptr, false))
    , ImgClose(Array<ui::ImageControl>(form, "ImgClose", kCaptionButtonMembers, nullptr, false))
    , ImgMin(Array<ui::ImageControl>(form, "ImgMin", kCaptionButtonMembers, nullptr, false))
    , ImgIcon(Lone<ui::ImageControl>(form, "ImgIcon", nullptr, false))
    , lcaption(Lone<ui::Label>(form, "lcaption", nullptr, false))
    , LbMove(Lone<ui::Label>(form, "LbMove", nullptr, false))
{
    form.SetCaption("qfpy");
    // The action buttons, the show pair and the bid buttons start disabled as well as hidden.
    // AutoPlay::WhatIsDue counts a bid button as live only when it is both visible and enabled.
    for (ui::Control* c : Operation)
        c->SetEnabled(false);
    for (ui::Control* c : tanOperation)
        c->SetEnabled(false);
    for (ui::Control* c : btnJiaofen)
        c->SetEnabled(false);
    // Each position's hand score starts with the text 0.
    for (ui::Label* c : Lab_Score)
        c->SetCaption("0");
}

ScoreForm::ScoreForm()
    : Back(Background(form))
    , ID(Array<ui::Label>(form, "ID", kPositions, nullptr, true))
    , Tou(Array<ui::ImageControl>(form, "Tou", kPositions, nullptr, true))
    , State(Array<ui::ListBox>(form, "State", 2 * kPositions, nullptr, true))
    , Image1(form.Add<ui::ImageControl>("Image1"))
{
    form.SetCaption("战绩");
    // Each name label starts with a caption built from its position number, and each avatar is
    // stretched to its box.
    for (int i = 0; i < kPositions; ++i) {
        ID[i]->SetCaption("玩家" + std::to_string(i));
        ID[i]->SetBold(true);
        Tou[i]->SetStretch(true);
    }
    for (ui::ListBox* list : State)
        list->SetBackColour(kSheetColour);
    // Gives the window its full-size geometry from construction on, so it is never shown unsized.
    LayOut(1.0);
}

void ScoreForm::LayOut(double scale)
{
    const Scaler s{scale};
    // The form is resized first because FillWindow reads the new size on the next line.
    form.Move(form.Left(), form.Top(), s(kScoreWidth), s(kScoreHeight));
    FillWindow(Back);
    // The close picture keeps its own 18 × 16 size and only its gap to the right edge scales. At
    // scale 1 it sits at 726 - 8 - 18 = 700. At 0.8 it sits at round(718 × 0.8) - 18 = 574 - 18 =
    // 556.
    Image1.Move(s(kScoreWidth - kCloseInset) - kCloseWidth, s(kCloseTop), kCloseWidth, kCloseHeight);
    for (int p = 0; p < kPositions; ++p) {
        // Column p starts at 12 + p × 178 design pixels, so position 3 starts at 546.
        const int x = kPanelMargin + p * (kSheetWidth + kColumnGap);
        Tou[p]->Move(s(x), s(kScoreAvatarTop), s(kScoreAvatarWidth), s(kScoreAvatarHeight));
        ID[p]->Move(s(x + kScoreAvatarWidth + kNameGap), s(kScoreNameTop),
            s(kSheetWidth - kScoreAvatarWidth - kNameGap), s(kLabelHeight));
        ID[p]->SetFontSize(s.NameFont());
        State[p]->Move(s(x), s(kSheetTop), s(kSheetWidth), s(kSheetHeight));
        // The final line of position p goes under its sheet in the same column, at design top 412.
        State[p + kPositions]->Move(s(x), s(kFinalTop), s(kSheetWidth), s(kFinalHeight));
    }
    // Fonts are set every call, so switching between tables updates every sheet.
    for (ui::ListBox* list : State)
        list->SetFontSize(s.ListFont());
}

HeroForm::HeroForm()
    : Back(Background(form))
    , Label1(form.Add<ui::Label>("Label1"))
    , Label2(form.Add<ui::Label>("Label2"))
    , Num(form.Add<ui::ListBox>("Num"))
    , Grade(Array<ui::ListBox>(form, "Grade", kPositions, nullptr, true))
    , sunScore(Array<ui::Label>(form, "sunScore", kPositions, nullptr, true))
    , ID(Array<ui::Label>(form, "ID", kPositions, nullptr, true))
    , Tou(Array<ui::ImageControl>(form, "Tou", kPositions, nullptr, true))
    , Image1(form.Add<ui::ImageControl>("Image1"))
{
    form.SetCaption("记录");
    Label1.SetCaption("局 数");
    Label2.SetCaption("输赢总分：");
    for (ui::Label* label : {&Label1, &Label2})
        label->SetAlign(ui::Alignment::Center);
    for (int i = 0; i < kPositions; ++i) {
        ID[i]->SetCaption("玩家" + std::to_string(i));
        ID[i]->SetAlign(ui::Alignment::Center);
        sunScore[i]->SetAlign(ui::Alignment::Center);
        sunScore[i]->SetBold(true);
        Tou[i]->SetStretch(true);
        Grade[i]->SetBackColour(kSheetColour);
    }
    Num.SetBackColour(kSheetColour);
    LayOut(1.0);
}

void HeroForm::LayOut(double scale)
{
    const Scaler s{scale};
    form.Move(form.Left(), form.Top(), s(kHeroWidth), s(kHeroHeight));
    FillWindow(Back);
    // The close button is placed as on the score board. At scale 1 it lands at 576 - 8 - 18 = 550.
    Image1.Move(s(kHeroWidth - kCloseInset) - kCloseWidth, s(kCloseTop), kCloseWidth, kCloseHeight);
    // The hand-number caption shares the row of the players' names, above the Num list in the left
    // column.
    Label1.Move(s(kPanelMargin), s(kHeroNameTop), s(kNumWidth), s(kLabelHeight));
    Num.Move(s(kPanelMargin), s(kHeroListTop), s(kNumWidth), s(kHeroListHeight));
    Label2.Move(s(kPanelMargin), s(kHeroTotalTop), s(kNumWidth), s(kLabelHeight));
    for (int p = 0; p < kPositions; ++p) {
        // Grade column p starts at 118 + p × 114 design pixels.
        const int x = kGradeLeft + p * (kGradeWidth + kColumnGap);
        // The avatar is centred in its column: (104 - 40) / 2 = 32 design pixels in.
        Tou[p]->Move(
            s(x + (kGradeWidth - kHeroAvatarWidth) / 2), s(kHeroAvatarTop), s(kHeroAvatarWidth), s(kHeroAvatarHeight));
        ID[p]->Move(s(x), s(kHeroNameTop), s(kGradeWidth), s(kLabelHeight));
        Grade[p]->Move(s(x), s(kHeroListTop), s(kGradeWidth), s(kHeroListHeight));
        sunScore[p]->Move(s(x), s(kHeroTotalTop), s(kGradeWidth), s(kLabelHeight));
        ID[p]->SetFontSize(s.ListFont());
        sunScore[p]->SetFontSize(s.ListFont());
        Grade[p]->SetFontSize(s.ListFont());
    }
    Label1.SetFontSize(s.ListFont());
    Label2.SetFontSize(s.ListFont());
    Num.SetFontSize(s.ListFont());
}

std::string NumberText(double value)
{
    // -0.0 compares equal to 0, so this replaces a negative zero with a positive one and the text
    // reads 0.
    if (value == 0)
        value = 0; // no "-0"
    // Fixed notation of the shortest digits that read back exactly; a double needs at most 309
    // digits before the point and 17 significant ones after it.
    char text[400];
    // Without a precision argument, fixed format writes the shortest digits that round-trip. For
    // example 2.5 gives "2.5" and 1e20 gives "100000000000000000000".
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    // to_chars fails only when the text does not fit, and then the label shows 0.
    if (error != std::errc{})
        return "0";
    return std::string(text, end);
}

void CentreOver(ui::Form& form, const ui::Form& table)
{
    // Uses integer halves of the size differences. A 260-wide form over an 800-wide table at left
    // 100 goes to 100 + 270 = 370. A form wider than the table gets a negative offset and
    // overhangs both sides.
    form.Move(table.Left() + (table.Width() - form.Width()) / 2, table.Top() + (table.Height() - form.Height()) / 2);
}

NoticeDialog::NoticeDialog()
    : Back(Background(form))
    , Label1(form.Add<ui::Label>("Label1"))
    , cmdOK(form.Add<ui::ImageControl>("cmdOK"))
    , cmdCancel(form.Add<ui::ImageControl>("cmdCancel"))
{
    // Both buttons are stretched so their pictures fill the 70 × 30 boxes that LayOut gives them.
    cmdOK.SetStretch(true);
    cmdCancel.SetStretch(true);
    LayOut(1.0);
}

void NoticeDialog::LayOut(double scale)
{
    const Scaler s{scale};
    form.Move(form.Left(), form.Top(), s(kNoticeWidth), s(kNoticeHeight));
    FillWindow(Back);
    Label1.Move(s(20), s(20), s(220), s(60));
    Label1.SetFontSize(s.ListFont());
    cmdOK.Move(s(45), s(95), s(70), s(30));
    cmdCancel.Move(s(145), s(95), s(70), s(30));
}

ExitDialog::ExitDialog()
    : Back(Background(form))
    , Label1(form.Add<ui::Label>("Label1"))
    , Label2(form.Add<ui::Label>("Label2"))
    , cmdLeave(form.Add<ui::ImageControl>("cmdLeave"))
    , cmdCancel(form.Add<ui::ImageControl>("cmdCancel"))
{
    Label1.SetCaption("您真的要退出吗？");
    Label2.SetCaption("游戏正在进行，逃跑会扣分！");
    // The warning line is drawn in dark red to stand apart from the question above it.
    Label2.SetForeColour(kWarningInk);
    cmdLeave.SetStretch(true);
    cmdCancel.SetStretch(true);
    LayOut(1.0);
}

void ExitDialog::LayOut(double scale)
{
    const Scaler s{scale};
    form.Move(form.Left(), form.Top(), s(kExitWidth), s(kExitHeight));
    FillWindow(Back);
    Label1.Move(s(20), s(20), s(200), s(kLabelHeight));
    Label2.Move(s(20), s(45), s(200), s(kLabelHeight));
    for (ui::Label* label : {&Label1, &Label2})
        label->SetFontSize(s.ListFont());
    // The two buttons, 65 wide, sit at 40 and 135. That leaves 40 design pixels on each side of
    // the 240-wide dialog and 30 between them.
    cmdLeave.Move(s(40), s(85), s(65), s(30));
    cmdCancel.Move(s(135), s(85), s(65), s(30));
}

InformationForm::InformationForm()
    : Face(form.Add<ui::PictureSurface>("Face"))
{
    // The array is sized by kRows, so a caption count that differs from the row count fails to
    // compile.
    static constexpr const char* kCaptions[kRows]
        = {"玩家昵称", "性    别", "所 在 地", "积    分", "信 用 度", "登录次数", "掉线次数", "胜场次数", "败场次数"};
    form.SetCaption("玩家信息");
    form.SetFrameless(true);
    // It comes up under the mouse: the table keeps the keyboard (a line being typed in Chat).
    form.SetTakesFocus(false);
    // These are plain pixels: the panel has no LayOut and keeps its 260 × 218 size on every table.
    form.Move(0, 0, kInfoWidth, kInfoHeight);
    Face.Move(0, 0, kInfoWidth, kInfoHeight);
    Face.SetBackColour(kInfoFace);
    for (int row = 0; row < kRows; ++row) {
        // Captions are named Label1 to Label9 and pushed in row order, so Label[row] is the
        // caption of that row.
        ui::Label& caption = form.Add<ui::Label>("Label" + std::to_string(row + 1), &Face);
        caption.SetCaption(kCaptions[row]);
        caption.SetFontSize(kInfoCaptionFont);
        caption.SetForeColour(kInfoCaptionColour);
        // Captions start 2 pixels lower than the larger-font values in the same row.
        caption.Move(kInfoMargin, kInfoMargin + row * kInfoRowHeight + 2, kInfoCaptionWidth, kInfoRowHeight);
        Label.push_back(&caption);
    }
    Inf = form.AddArray<ui::Label>("Inf", kRows, &Face);
    for (int row = 0; row < kRows; ++row) {
        ui::Label& value = *Inf[static_cast<std::size_t>(row)];
        // Auto-sizing lets the zero width given below grow to the value's text. Transparency lets
        // the face colour show behind it.
        value.SetAutoSize(true);
        value.SetFontSize(kInfoValueFont);
        value.SetTransparent(true);
        value.SetForeColour(kInfoValueColour);
        value.Move(kInfoValueLeft, kInfoMargin + row * kInfoRowHeight, 0, kInfoRowHeight);
    }
}

ChuPaiForm::ChuPaiForm()
    : Image1(form.Add<ui::ImageControl>("Image1"))
{
    form.SetCaption("出牌非法");
    form.SetFrameless(true);
    LayOut(1.0);
}

void ChuPaiForm::LayOut(double scale)
{
    // The small table has a banner of its own at its size.
    const int w = scale < 1.0 ? kBannerSmallWidth : kBannerWidth;
    const int h = scale < 1.0 ? kBannerSmallHeight : kBannerHeight;
    // These sizes are not scaled. Any scale under 1.0 picks 139 × 49 and every other scale 178 ×
    // 63, and the banner picture fills the form.
    form.Move(form.Left(), form.Top(), w, h);
    Image1.Move(0, 0, w, h);
}

} // namespace qfpy::forms
