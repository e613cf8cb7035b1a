#include "client/client.h"

namespace qfpy::client {

Client::Client(platform::Platform& platform, SeamOverrides overrides)
    : pictures(platform.Resources(), main, score, hero),
      layout(state, main, hero, platform.Resources(), pictures.Tables(), *this, *this),
      sound(platform, state, main, vosSet, pictures.Tables()),
      session(platform, state, {main, score, hero, notice, exitDialog, reconnectWindow}, Seams(overrides))
{
    main.form.onResize = [this] { layout.WindowResized(); };
    main.form.onMinimize = [this] { layout.WindowMinimized(); };
}

session::SessionSeams Client::Seams(const SeamOverrides& overrides)
{
    return {
        overrides.game ? *overrides.game : static_cast<session::GameCommands&>(*this),
        overrides.countdowns ? *overrides.countdowns : static_cast<session::CountdownActions&>(*this),
        overrides.sounds ? *overrides.sounds : static_cast<session::SessionSounds&>(*this),
        overrides.drawing ? *overrides.drawing : static_cast<session::TableDrawing&>(*this),
    };
}

std::vector<ui::Form*> Client::Forms()
{
    return {&main.form, &score.form, &hero.form, &notice.form, &exitDialog.form, &reconnectWindow.form, &vosSet.form};
}

}  // namespace qfpy::client
