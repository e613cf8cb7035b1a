#include "client/client.h"

namespace qfpy::client {

Client::Client(platform::Platform& platform)
    : session(platform, {main, score, hero, notice, exitDialog, reconnectWindow}, game)
{
}

std::vector<ui::Form*> Client::Forms()
{
    return {&main.form, &score.form, &hero.form, &notice.form, &exitDialog.form, &reconnectWindow.form};
}

}  // namespace qfpy::client
