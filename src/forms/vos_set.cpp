#include "forms/vos_set.h"

#include <array>
#include <cmath>

namespace qfpy::forms {
namespace {

// Pixels. All six buttons share one size; OK sits at a fixed place and Cancel 1.4 button
// widths to its right; each toggle stands a little right of and below its caption.
constexpr int kButtonWidth = 65;
constexpr int kButtonHeight = 30;
constexpr int kOkLeft = 28;
constexpr int kOkTop = 264;
constexpr double kCancelStepInWidths = 1.4;
constexpr int kToggleGap = 20;
constexpr int kToggleDrop = 3;

// The caption column (our own choice: the window only fixes the buttons).
constexpr int kCaptionLeft = 28;
constexpr int kFirstRowTop = 40;
constexpr int kRowPitch = 52;
constexpr int kCaptionWidth = 120;
constexpr int kCaptionHeight = 36;
constexpr int kMargin = 28;
constexpr int kWindowWidth = kCaptionLeft + kCaptionWidth + kToggleGap + kButtonWidth + kMargin;
constexpr int kWindowHeight = kOkTop + kButtonHeight + kMargin;

// The captions in the dark brown of the frame.
constexpr int kCaptionFont = 11;
constexpr int kSmallCaptionFont = 9;
constexpr ui::Colour kCaptionInk = 0x0C1E3A; // 0x00BBGGRR

const std::array<const char*, kSoundSettingRows> kCaptions = {"背景音乐", "游戏音效", "声音系统", "桌面背景"};

} // namespace

VosSet::VosSet()
    : Back(form.Add<ui::ImageControl>("Back"))
    , Image1(form.AddArray<ui::Label>("Image1", kSoundSettingRows))
    , Command2(form.AddArray<ui::ImageControl>("Command2", kSoundSettingRows))
    , Command1(form.AddArray<ui::ImageControl>("Command1", 2))
{
    form.SetCaption("声音设置");
    // Stretched over the window and disabled: the mouse goes through it to the window.
    Back.SetStretch(true);
    Back.SetEnabled(false);
    for (std::size_t row = 0; row < kSoundSettingRows; ++row) {
        Image1[row]->SetCaption(kCaptions[row]);
        Image1[row]->SetBold(true);
        Image1[row]->SetForeColour(kCaptionInk);
        Command2[row]->SetStretch(true);
    }
    for (ui::ImageControl* button : Command1)
        button->SetStretch(true);
    LayOut(1.0);
}

void VosSet::LayOut(double scale)
{
    // The small table scales the window with its sheets and dialogs, every length alike.
    const auto s = [scale](double pixels) { return static_cast<int>(std::lround(pixels * scale)); };
    form.Move(form.Left(), form.Top(), s(kWindowWidth), s(kWindowHeight));
    Back.Move(0, 0, form.Width(), form.Height());
    for (std::size_t row = 0; row < kSoundSettingRows; ++row) {
        ui::Label& caption = *Image1[row];
        caption.Move(
            s(kCaptionLeft), s(kFirstRowTop + static_cast<int>(row) * kRowPitch), s(kCaptionWidth), s(kCaptionHeight));
        caption.SetFontSize(scale < 1.0 ? kSmallCaptionFont : kCaptionFont);
        Command2[row]->Move(caption.Left() + caption.Width() + s(kToggleGap), caption.Top() + s(kToggleDrop),
            s(kButtonWidth), s(kButtonHeight));
    }
    ui::ImageControl& ok = *Command1[kSettingsOk];
    ok.Move(s(kOkLeft), s(kOkTop), s(kButtonWidth), s(kButtonHeight));
    Command1[kSettingsCancel]->Move(ok.Left() + static_cast<int>(std::lround(kCancelStepInWidths * ok.Width())),
        ok.Top(), s(kButtonWidth), s(kButtonHeight));
}

} // namespace qfpy::forms
