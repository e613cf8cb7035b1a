/*
 * Builds the chat history window, the phrase window and the speech bubble windows. The two side
 * windows share one style helper and one layout helper, so both come out the same size at any
 * scale. Each constructor lays itself out at scale 1.0, and later LayOut calls resize the window
 * in place without moving it.
 */
#include "forms/chat_forms.h"

#include <cmath>
#include <string>

namespace qfpy::forms {

namespace {

// The chat history and the phrase window share one size, design pixels of the full-size table:
// a close label in the top band, the list below it.
constexpr int kSideWidth = 300;
constexpr int kSideHeight = 200;
constexpr int kBand = 20;
constexpr int kMargin = 4;
constexpr int kCloseWidth = 36;
constexpr int kPositions = 4;

// A pale paper colour for the lists and the window (0x00BBGGRR).
constexpr ui::Colour kPaper = 0xE8F4FF;
constexpr ui::Colour kInk = 0x202020;
constexpr ui::Colour kCloseInk = 0x1E3C8C;

int Scaled(int designPixels, double scale)
{
    return static_cast<int>(std::lround(designPixels * scale));
}

// Keeps the window's position and sizes each part from separately rounded design pixels. At scale
// 1.0 the close label sits at 260, 2 with size 36 × 16, and each list sits at 4, 20 with size 292
// × 176.
void LayOutSideWindow(ui::Form& form, std::vector<ui::ListBox*> lists, ui::Label& close, double scale)
{
    const int width = Scaled(kSideWidth, scale);
    const int height = Scaled(kSideHeight, scale);
    form.Move(form.Left(), form.Top(), width, height);
    close.Move(width - Scaled(kCloseWidth + kMargin, scale), Scaled(2, scale), Scaled(kCloseWidth, scale),
        Scaled(kBand - 4, scale));
    close.SetFontSize(scale < 1.0 ? 8 : 9);
    for (ui::ListBox* list : lists) {
        list->Move(Scaled(kMargin, scale), Scaled(kBand, scale), width - 2 * Scaled(kMargin, scale),
            height - Scaled(kBand + kMargin, scale));
        list->SetFontSize(scale < 1.0 ? 8 : 9);
    }
}

void PrepareSideWindow(ui::Form& form, const char* caption, std::vector<ui::ListBox*> lists, ui::Label& close)
{
    form.SetCaption(caption);
    close.SetCaption("关闭");
    close.SetForeColour(kCloseInk);
    close.SetAlign(ui::Alignment::Center);
    for (ui::ListBox* list : lists) {
        list->SetBackColour(kPaper);
        list->SetForeColour(kInk);
    }
}

} // namespace

Talk::Talk()
    : Text1(form.Add<ui::ListBox>("Text1"))
    , Label1(form.Add<ui::Label>("Label1"))
{
    PrepareSideWindow(form, "聊天记录", {&Text1}, Label1);
    LayOut(1.0);
}

void Talk::LayOut(double scale)
{
    LayOutSideWindow(form, {&Text1}, Label1, scale);
}

huifu::huifu()
    : List1(form.Add<ui::ListBox>("List1"))
    , List2(form.Add<ui::ListBox>("List2"))
    , Label1(form.Add<ui::Label>("Label1"))
{
    PrepareSideWindow(form, "快捷短语", {&List1, &List2}, Label1);
    // Both lists get the same rectangle; List2 starts hidden so only List1 shows there.
    List2.SetVisible(false);
    LayOut(1.0);
}

void huifu::LayOut(double scale)
{
    LayOutSideWindow(form, {&List1, &List2}, Label1, scale);
}

// The position in the form's name keeps the bubble windows apart, e.g. frmSpeakBox(2). Each gets
// four hidden bubble pictures, has no frame and does not take focus.
frmSpeakBox::frmSpeakBox(int position)
    : form("frmSpeakBox(" + std::to_string(position) + ")")
    , picSplash(form.Add<ui::ImageControl>("picSplash"))
    , imgSpeakBox(form.AddArray<ui::ImageControl>("imgSpeakBox", kPositions))
    , labPhrase(form.Add<ui::Label>("labPhrase"))
{
    form.SetCaption(kSpeakBoxCaption);
    form.SetFrameless(true);
    form.SetTakesFocus(false);
    picSplash.SetVisible(false);
    for (ui::ImageControl* picture : imgSpeakBox)
        picture->SetVisible(false);
    labPhrase.SetForeColour(kInk);
    labPhrase.SetFontSize(11);
    labPhrase.SetBold(true);
}

} // namespace qfpy::forms
