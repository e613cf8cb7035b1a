#pragma once

// The sound subsystem as the client owns it: the playback channel, the settings window's logic
// and the voice assignment, behind the cues the hand flow calls.

#include "forms/main_form.h"
#include "forms/vos_set.h"
#include "platform/platform.h"
#include "sound/hand_sounds.h"
#include "sound/mod_sound.h"
#include "sound/sound_settings.h"
#include "state/table_state.h"
#include "table/image_tables.h"

namespace qfpy::sound {

class SoundSubsystem final : public HandSounds {
public:
    SoundSubsystem(platform::Platform& platform, state::TableState& state, forms::MainForm& main, forms::VosSet& window,
        const table::ImageTables& tables);

    void PlayEffect(Effect effect) override { channel.PlayEffect(effect); }
    void ToggleSettingsWindow() override { settings.ToggleWindow(); }
    // The third profile of a table arrived: voices for everybody seated, seeded by the clock.
    void AssignVoices();

    ModSound channel;
    SoundSettings settings;

private:
    platform::Platform& m_platform;
    state::TableState& m_state;
};

} // namespace qfpy::sound
