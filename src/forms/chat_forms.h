#pragma once

// The chat's windows: the chat history, the quick phrases and the speech bubbles.

#include <vector>

#include "platform/ui/form.h"

namespace qfpy::forms {

// The chat history: past chat and system lines in Text1, and Label1 that closes it.
struct Talk {
    Talk();
    Talk(const Talk&) = delete;
    Talk& operator=(const Talk&) = delete;
    // Places every control for the table's scale (design pixels times `scale`).
    void LayOut(double scale);

    ui::Form form{"Talk"};
    ui::ListBox& Text1;
    ui::Label& Label1;
};

// The quick phrases: list 1 and list 2 (one shown at a time), and Label1 that closes it.
struct huifu {
    huifu();
    huifu(const huifu&) = delete;
    huifu& operator=(const huifu&) = delete;
    void LayOut(double scale);

    ui::Form form{"huifu"};
    ui::ListBox& List1;
    ui::ListBox& List2;
    ui::Label& Label1;
};

// Caption of every speech bubble window: the main window finds them by it.
inline constexpr const char* kSpeakBoxCaption = "speakbox";

// A speech bubble window: a borderless window cut to the shape of its bubble picture
// (imgSpeakBox(p) for the speaker's position p, drawn through picSplash while shaping), with the
// phrase in labPhrase. The form of position p is named "frmSpeakBox(p)".
struct frmSpeakBox {
    explicit frmSpeakBox(int position);
    frmSpeakBox(const frmSpeakBox&) = delete;
    frmSpeakBox& operator=(const frmSpeakBox&) = delete;

    ui::Form form;
    ui::ImageControl& picSplash;
    std::vector<ui::ImageControl*> imgSpeakBox;
    ui::Label& labPhrase;
};

} // namespace qfpy::forms
