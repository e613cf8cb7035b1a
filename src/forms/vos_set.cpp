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

const std::array<const char*, kSoundSettingRows> kCaptions = {"背景音乐", "游戏音效", "声音系统", "桌面背景"};

} // namespace

VosSet::VosSet()
    : Image1(form.AddArray<ui::Label>("Image1", kSoundSettingRows))
    , Command2(form.AddArray<ui::ImageControl>("Command2", kSoundSettingRows))
    , Command1(form.AddArray<ui::ImageControl>("Command1", 2))
{
    form.SetCaption("声音设置");
    form.Move(0, 0, kWindowWidth, kWindowHeight);
    for (std::size_t row = 0; row < kSoundSettingRows; ++row) {
        ui::Label& caption = *Image1[row];
        caption.SetCaption(kCaptions[row]);
        caption.Move(kCaptionLeft, kFirstRowTop + static_cast<int>(row) * kRowPitch, kCaptionWidth, kCaptionHeight);
        ui::ImageControl& toggle = *Command2[row];
        toggle.Move(
            caption.Left() + caption.Width() + kToggleGap, caption.Top() + kToggleDrop, kButtonWidth, kButtonHeight);
        toggle.SetStretch(true);
    }
    ui::ImageControl& ok = *Command1[kSettingsOk];
    ok.Move(kOkLeft, kOkTop, kButtonWidth, kButtonHeight);
    Command1[kSettingsCancel]->Move(ok.Left() + static_cast<int>(std::lround(kCancelStepInWidths * ok.Width())),
        ok.Top(), kButtonWidth, kButtonHeight);
    for (ui::ImageControl* button : Command1)
        button->SetStretch(true);
}

} // namespace qfpy::forms
