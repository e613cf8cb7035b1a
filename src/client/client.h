#pragma once

// The table client as one object: its windows and its subsystems, wired together on a
// platform. main() builds one on the Qt platform; tests build one on the virtual platform.

#include <string>

#include "forms/main_form.h"
#include "platform/platform.h"
#include "session/session.h"

namespace qfpy::client {

class Client {
public:
    explicit Client(platform::Platform& platform);
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Starts the table for the hall's launch line.
    void Start(const std::string& launchLine) { session.Startup(launchLine); }

    // Every window, for a view to mirror.
    std::vector<ui::Form*> Forms();

    forms::MainForm main;
    forms::ScoreForm score;
    forms::HeroForm hero;
    forms::NoticeDialog notice;
    forms::ExitDialog exitDialog;
    forms::ReconnectWindow reconnectWindow;
    // The game above the session; until the hand flow arrives the session's defaults stand.
    session::GameHooks game;
    session::Session session;
};

}  // namespace qfpy::client
