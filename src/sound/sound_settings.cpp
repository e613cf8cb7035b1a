/*
 * Wires the settings window's buttons and applies each toggle at once: Apply flips music, effects,
 * the sound flag or the table background and repaints that row's button to match. m_changed marks
 * the rows flipped an odd number of times since the window last closed. Cancel presses those rows
 * once more, which flips them back because Apply always toggles, and OK only forgets the marks.
 * The button pictures and both backgrounds load once, on the first show.
 */
#include "sound/sound_settings.h"

#include "table/extra_pictures.h"

namespace qfpy::sound {

SoundSettings::SoundSettings(ModSound& sound, forms::VosSet& window, forms::MainForm& main,
    const state::TableState& state, const platform::ResourceStore& resources, const table::ImageTables& tables)
    : m_sound(sound)
    , m_window(window)
    , m_main(main)
    , m_state(state)
    , m_resources(resources)
    , m_tables(tables)
{
    // Each toggle's lambda carries its own row index; all the lambdas capture this, so the object
    // must outlive the window's buttons.
    for (int row = 0; row < forms::kSoundSettingRows; ++row)
        m_window.Command2[static_cast<std::size_t>(row)]->onClick
            = [this, row](const ui::MouseEvent&) { ClickToggle(row); };
    m_window.Command1[forms::kSettingsOk]->onClick = [this](const ui::MouseEvent&) { Ok(); };
    m_window.Command1[forms::kSettingsCancel]->onClick = [this](const ui::MouseEvent&) { Cancel(); };
}

void SoundSettings::ToggleWindow()
{
    ui::Form& form = m_window.form;
    if (form.Visible()) {
        form.Hide();
        return;
    }
    if (!m_loaded)
        Load();
    const ui::PictureSurface& table = m_main.Pic1;
    // The window's lower right corner lands on the table's: with the main form at 100, the table
    // at 10 inside it, 800 wide, and the window 200 wide, left is 100 + 10 + 800 - 200 = 710.
    form.Move(m_main.form.Left() + table.FormLeft() + table.Width() - form.Width(),
        m_main.form.Top() + table.FormTop() + table.Height() - form.Height());
    form.Show();
}

void SoundSettings::Load()
{
    m_loaded = true;
    table::LoadGifInto(m_resources, m_main.pic3, table::kTableBackground);
    table::LoadGifInto(m_resources, m_main.pic4, table::kTableBackgroundBlue);
    ShowDialogButton(*m_window.Command1[forms::kSettingsOk], kDialogOk);
    ShowDialogButton(*m_window.Command1[forms::kSettingsCancel], kDialogCancel);
    for (int row = forms::kRowMusic; row <= forms::kRowSound; ++row)
        ShowDialogButton(*m_window.Command2[static_cast<std::size_t>(row)], kDialogOff);
    // Profiles[0] is read as the local player's profile.
    const bool blue = m_state.Profiles[0].voiceSet == kBlueVoiceSet;
    ShowDialogButton(*m_window.Command2[forms::kRowBackground], blue ? kDialogBlue : kDialogGreen);
}

void SoundSettings::ClickToggle(int row)
{
    if (row < 0 || row >= forms::kSoundSettingRows)
        return;
    // Apply runs on every press; only the note cancels out after two presses.
    m_changed[static_cast<std::size_t>(row)] = !m_changed[static_cast<std::size_t>(row)];
    Apply(row);
}

void SoundSettings::Ok()
{
    m_window.form.Hide();
    m_changed = {};
}

void SoundSettings::Cancel()
{
    m_window.form.Hide();
    // Rows noted as changed get a second Apply, which restores their earlier setting.
    for (int row = 0; row < forms::kSoundSettingRows; ++row)
        if (m_changed[static_cast<std::size_t>(row)])
            Apply(row);
    m_changed = {};
}

void SoundSettings::Apply(int row)
{
    switch (row) {
    case forms::kRowMusic:
        // Turning music off stops whatever sounds, an effect included; turning it on restarts the
        // music from its start.
        if (m_sound.MusicOn) {
            m_sound.MusicOn = false;
            m_sound.StopSound();
        } else {
            m_sound.MusicOn = true;
            m_sound.PlayMusic();
        }
        ShowOptionState(row, m_sound.MusicOn);
        break;
    case forms::kRowEffects:
        m_sound.EffectsOn = !m_sound.EffectsOn;
        ShowOptionState(row, m_sound.EffectsOn);
        break;
    case forms::kRowSound:
        // Only the flag flips; no device call is made, and this is how sound returns after Check
        // cleared it.
        m_sound.SoundOn = !m_sound.SoundOn;
        ShowOptionState(row, m_sound.SoundOn);
        break;
    case forms::kRowBackground: {
        // The backgrounds are drawn for the full-size table only.
        if (m_state.UiScale < 1.0)
            break;
        m_backgroundFlag = !m_backgroundFlag;
        const ui::PictureSurface& source = m_backgroundFlag ? m_main.pic4 : m_main.pic3;
        // The old picture and drawing are cleared before the chosen background is painted at the
        // origin.
        m_main.Pic1.SetPicture({});
        m_main.Pic1.Cls();
        m_main.Pic1.PaintPicture(source.GetPicture(), 0, 0);
        m_main.Pic1.SendToBack();
        ShowDialogButton(*m_window.Command2[forms::kRowBackground], m_backgroundFlag ? kDialogGreen : kDialogBlue);
        break;
    }
    default:
        break;
    }
}

void SoundSettings::ShowOptionState(int row, bool on)
{
    // The button shows what pressing does: an option that is on shows the "off" picture.
    ShowDialogButton(*m_window.Command2[static_cast<std::size_t>(row)], on ? kDialogOff : kDialogOn);
}

void SoundSettings::ShowDialogButton(ui::ImageControl& button, int entry)
{
    // Reads DialogButtonRes from the tables held by reference, so the running scale's pictures are
    // used.
    table::LoadGifInto(m_resources, button, m_tables.DialogButtonRes[static_cast<std::size_t>(entry)]);
}

} // namespace qfpy::sound
