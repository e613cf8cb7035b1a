/*
 * Builds the channel before the settings, in member order, since the settings take the channel;
 * AssignVoices seeds the draw with the platform clock in milliseconds.
 */
#include "sound/sound_subsystem.h"

#include "sound/voices.h"

namespace qfpy::sound {

SoundSubsystem::SoundSubsystem(platform::Platform& platform, state::TableState& state, forms::MainForm& main,
    forms::VosSet& window, const table::ImageTables& tables)
    : channel(platform)
    , settings(channel, window, main, state, platform.Resources(), tables)
    , m_platform(platform)
    , m_state(state)
{
}

void SoundSubsystem::AssignVoices()
{
    sound::AssignVoices(m_state.Profiles, static_cast<std::uint64_t>(m_platform.NowMs()));
}

} // namespace qfpy::sound
