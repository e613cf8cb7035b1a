#pragma once

// The sound subsystem as the client owns it: the playback channel, the settings window's logic
// and the voice assignment.

#include "forms/main_form.h"
#include "forms/vos_set.h"
#include "platform/platform.h"
#include "sound/mod_sound.h"
#include "sound/sound_settings.h"
#include "state/table_state.h"
#include "table/image_tables.h"

namespace qfpy::sound {

class SoundSubsystem {
public:
    SoundSubsystem(platform::Platform& platform, state::TableState& state, forms::MainForm& main, forms::VosSet& window,
        const table::ImageTables& tables);

    // One game effect at full volume, replacing whatever sounds (the music included).
    void PlayEffect(Effect effect) { channel.PlayEffect(effect); }
    // The settings window at the lower right of the table, or hidden when it is shown.
    void ToggleSettingsWindow() { settings.ToggleWindow(); }
    // The third profile of a table arrived: voices for everybody seated, seeded by the clock.
    void AssignVoices();

    ModSound channel;
    SoundSettings settings;

private:
    platform::Platform& m_platform;
    state::TableState& m_state;
};

} // namespace qfpy::sound
