#pragma once

// The looks of the side windows: the score board, the records panel, the sound settings and the
// exit and notice dialogs get their background pictures, the dialogs' buttons their pictures
// (normal, lit under the mouse, pushed in while pressed), and all of them are scaled with the
// table.

#include <vector>

#include "forms/main_form.h"
#include "forms/vos_set.h"
#include "platform/platform.h"

namespace qfpy::table {

class SideWindows {
public:
    SideWindows(const platform::ResourceStore& resources, forms::ScoreForm& score, forms::HeroForm& hero,
        forms::VosSet& settings, forms::ExitDialog& exitDialog, forms::NoticeDialog& notice);
    SideWindows(const SideWindows&) = delete;
    SideWindows& operator=(const SideWindows&) = delete;

    // Lays out the sound settings and the two dialogs for the table's scale (the score board and
    // the records panel lay themselves out).
    void LayOut(double scale);

private:
    // An image button and the first of its three pictures (normal, hover, pressed).
    struct Button {
        ui::ImageControl* control;
        int first;
        int shown;
    };

    void AddButtons(ui::Form& form, std::vector<Button*> buttons);
    void Show(Button& button, int offset);

    const platform::ResourceStore& m_resources;
    forms::VosSet& m_settings;
    forms::ExitDialog& m_exit;
    forms::NoticeDialog& m_notice;
    Button m_leave;
    Button m_exitCancel;
    Button m_ok;
    Button m_noticeCancel;
};

} // namespace qfpy::table
