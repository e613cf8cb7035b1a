// The table client: the Qt platform, the windows shown by the Qt view, and the client started
// with the hall's launch line.
#include <QApplication>

#include "client/client.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_view.h"
#include "platform/qt/sound_server_messages.h"
#include "session/launch.h"

int main(int argc, char** argv)
{
    // Without a sound server the client says so itself, once; the audio library's warnings
    // about it are noise.
    qfpy::platform::DropSoundServerConnectionWarnings();
    QApplication app(argc, argv);
    qfpy::platform::QtPlatform platform;
    qfpy::client::Client client(platform);
    qfpy::qt::View view(&platform.Resources());
    for (qfpy::ui::Form* form : client.Forms())
        view.Attach(*form);
    client.Start(qfpy::session::JoinLaunchArguments(argc, argv));
    return QApplication::exec();
}
