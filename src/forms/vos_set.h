#pragma once

// The sound settings window: four rows, each a caption and a toggle button (music, effects, the
// sound system, the table background), and OK and Cancel below them.

#include <vector>

#include "platform/ui/form.h"

namespace qfpy::forms {

inline constexpr int kSoundSettingRows = 4;

enum SoundSettingRow : int {
    kRowMusic = 0,
    kRowEffects = 1,
    kRowSound = 2,
    kRowBackground = 3,
};

enum SoundSettingsCommand : int {
    kSettingsOk = 0,
    kSettingsCancel = 1,
};

struct VosSet {
    VosSet();
    VosSet(const VosSet&) = delete;
    VosSet& operator=(const VosSet&) = delete;

    // Places every control for the table's scale (pixels of the full-size table times `scale`).
    void LayOut(double scale);

    ui::Form form{"VosSet"};
    ui::ImageControl& Back; // the background picture, behind everything, never hit by the mouse
    std::vector<ui::Label*> Image1; // row captions
    std::vector<ui::ImageControl*> Command2; // row toggles
    std::vector<ui::ImageControl*> Command1; // OK, Cancel
};

} // namespace qfpy::forms
