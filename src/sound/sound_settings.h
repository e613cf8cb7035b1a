#pragma once

// The sound settings window's logic: each toggle applies its change at once, OK keeps the
// changes, Cancel takes back every row changed since the window last closed. Nothing is stored;
// every run starts with music, effects and sound on and the default background.

#include <array>

#include "forms/main_form.h"
#include "forms/vos_set.h"
#include "platform/platform.h"
#include "sound/mod_sound.h"
#include "state/table_state.h"
#include "table/image_tables.h"

namespace qfpy::sound {

// Entries of the dialog-button table the window shows.
enum DialogButton : int {
    kDialogOk = 0,
    kDialogCancel = 2,
    kDialogOff = 4, // the option is on: pressing turns it off
    kDialogOn = 5, // the option is off: pressing turns it on
    kDialogBlue = 6, // the table shows pic3
    kDialogGreen = 7, // the table shows pic4
};

// The local player's voice set that gives the background toggle its blue picture at first.
inline constexpr const char* kBlueVoiceSet = "00";

class SoundSettings {
public:
    // `tables` must stay the picture tables of the running scale (they are read at each call).
    SoundSettings(ModSound& sound, forms::VosSet& window, forms::MainForm& main, const state::TableState& state,
        const platform::ResourceStore& resources, const table::ImageTables& tables);
    SoundSettings(const SoundSettings&) = delete;
    SoundSettings& operator=(const SoundSettings&) = delete;

    // The bar's settings button: shows the window with its lower right corner on the table's
    // lower right corner, or hides it when shown.
    void ToggleWindow();
    // A row's toggle: flips the row's setting and notes the row as changed (a second press
    // takes the note back).
    void ClickToggle(int row);
    void Ok();
    void Cancel();

    // True while pic4 is the table's background, false while pic3 is or the default one.
    bool BackgroundFlag() const { return m_backgroundFlag; }

private:
    // First show: the toggles' pictures, and the two backgrounds.
    void Load();
    void Apply(int row);
    void ShowDialogButton(ui::ImageControl& button, int entry);
    void ShowOptionState(int row, bool on);

    ModSound& m_sound;
    forms::VosSet& m_window;
    forms::MainForm& m_main;
    const state::TableState& m_state;
    const platform::ResourceStore& m_resources;
    const table::ImageTables& m_tables;
    std::array<bool, forms::kSoundSettingRows> m_changed{};
    bool m_backgroundFlag = false;
    bool m_loaded = false;
};

} // namespace qfpy::sound
