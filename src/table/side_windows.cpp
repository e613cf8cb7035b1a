/*
 * Gives the side windows their background pictures and makes the dialogs' four image controls into
 * three-state buttons. The constructor loads the backgrounds, then AddButtons sets each button to
 * its normal picture and wires its mouse handlers. Every picture change goes through Show, which
 * loads picture first + offset only when the offset differs from Button::shown. LayOut only passes
 * the scale on to the settings and the two dialogs.
 */
#include "table/side_windows.h"

#include <algorithm>

#include "table/extra_pictures.h"
#include "table/image_tables.h"

namespace qfpy::table {

SideWindows::SideWindows(const platform::ResourceStore& resources, forms::ScoreForm& score, forms::HeroForm& hero,
    forms::VosSet& settings, forms::ExitDialog& exitDialog, forms::NoticeDialog& notice)
    : m_resources(resources)
    , m_settings(settings)
    , m_exit(exitDialog)
    , m_notice(notice)
    , m_leave{&exitDialog.cmdLeave, kExitLeaveButton, -1}
    , m_exitCancel{&exitDialog.cmdCancel, kExitCancelButton, -1}
    , m_ok{&notice.cmdOK, kNoticeOkButton, -1}
    , m_noticeCancel{&notice.cmdCancel, kNoticeCancelButton, -1}
{
    LoadGifInto(m_resources, score.Back, kScoreBoardBack);
    LoadGifInto(m_resources, hero.Back, kRecordsBack);
    LoadGifInto(m_resources, settings.Back, kSettingsBack);
    LoadGifInto(m_resources, exitDialog.Back, kExitDialogBack);
    LoadGifInto(m_resources, notice.Back, kNoticeDialogBack);
    AddButtons(exitDialog.form, {&m_leave, &m_exitCancel});
    AddButtons(notice.form, {&m_ok, &m_noticeCancel});
}

void SideWindows::LayOut(double scale)
{
    m_settings.LayOut(scale);
    m_exit.LayOut(scale);
    m_notice.LayOut(scale);
}

void SideWindows::Show(Button& button, int offset)
{
    // Skipping an unchanged offset keeps every mouse move from loading the same resource again.
    if (button.shown == offset)
        return;
    button.shown = offset;
    LoadGifInto(m_resources, *button.control, button.first + offset);
}

void SideWindows::AddButtons(ui::Form& form, std::vector<Button*> buttons)
{
    // Every button shows its normal picture until the mouse comes over it; moving over the rest
    // of the window (the window itself or its texts) puts the normal pictures back.
    auto restore = [this, buttons](const ui::MouseEvent&) {
        for (Button* button : buttons)
            Show(*button, 0);
    };
    for (Button* button : buttons) {
        Show(*button, 0);
        ui::ImageControl& control = *button->control;
        control.onMouseMove = [this, button](const ui::MouseEvent& e) {
            // Held down: pushed in while over the button, normal once dragged off it.
            const bool held = (static_cast<int>(e.button) & static_cast<int>(ui::MouseButton::Left)) != 0;
            // Points outside 0..Width-1 or 0..Height-1, such as x = -5 or x = Width, count as off
            // the button.
            const bool over = e.x >= 0 && e.y >= 0 && e.x < button->control->Width() && e.y < button->control->Height();
            if (held)
                Show(*button, over ? kButtonPressed : 0);
            else
                Show(*button, kButtonHover);
        };
        control.onMouseDown = [this, button](const ui::MouseEvent& e) {
            if (e.button == ui::MouseButton::Left)
                Show(*button, kButtonPressed);
        };
        control.onMouseUp = [this, button](const ui::MouseEvent& e) {
            // Released over the button it shows the hover picture; released elsewhere it goes back
            // to normal.
            const bool over = e.x >= 0 && e.y >= 0 && e.x < button->control->Width() && e.y < button->control->Height();
            Show(*button, over ? kButtonHover : 0);
        };
    }
    form.onMouseMove = restore;
    for (const auto& control : form.Controls()) {
        const bool isButton = std::find_if(buttons.begin(), buttons.end(), [&](const Button* b) {
            return b->control == control.get();
        }) != buttons.end();
        // Controls that already have a mouse-move handler, the buttons among them, keep it. Only
        // the rest get restore.
        if (!isButton && !control->onMouseMove)
            control->onMouseMove = restore;
    }
}

} // namespace qfpy::table
