#include "client/client.h"

namespace qfpy::client {

Client::Client(platform::Platform& platform)
    : session(platform, {main, score, hero, notice, exitDialog}, game)
{
}

std::vector<ui::Form*> Client::Forms()
{
    return {&main.form, &score.form, &hero.form, &notice.form, &exitDialog.form};
}

}  // namespace qfpy::client
