#include "platform/qt/sound_server_messages.h"

#include <cstdio>

#include <QByteArray>
#include <QLatin1StringView>

namespace qfpy::platform {
namespace {

// The texts of the back end's connection failures (Qt 6 qpulseaudioengine): the connect call
// refused at once, or the context failing while it connects.
constexpr QLatin1StringView kConnectFailed("PulseAudioService: pa_context_connect() failed");
constexpr QLatin1StringView kConnectionFailure("PulseAudioService: Connection failure: ");

// Qt keeps one handler per process; the one we replaced is kept to pass the rest on.
QtMessageHandler g_previousHandler = nullptr;

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (IsSoundServerConnectionWarning(type, message))
        return;
    if (g_previousHandler) {
        g_previousHandler(type, context, message);
        return;
    }
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

} // namespace

bool IsSoundServerConnectionWarning(QtMsgType type, const QString& message)
{
    if (type != QtWarningMsg)
        return false;
    return message == kConnectFailed || message.startsWith(kConnectionFailure);
}

void DropSoundServerConnectionWarnings()
{
    const QtMessageHandler previous = qInstallMessageHandler(Handle);
    if (previous != Handle)
        g_previousHandler = previous;
}

} // namespace qfpy::platform
