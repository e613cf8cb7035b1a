#pragma once

#include <QString>
#include <QtGlobal>

namespace qfpy::platform {

// True for the warnings Qt Multimedia's PulseAudio back end prints when it cannot reach a sound
// server. A machine without one is normal here: the sound device says so in a plain sentence
// instead (see QtSoundDevice::Open).
bool IsSoundServerConnectionWarning(QtMsgType type, const QString& message);

// Installs a Qt message handler that drops those warnings and passes every other message on,
// unchanged, to the handler that was installed before. Call once, early in main().
void DropSoundServerConnectionWarnings();

} // namespace qfpy::platform
