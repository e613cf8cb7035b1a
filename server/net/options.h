#pragma once

// The server's options: defaults, then the config file (--config FILE), then the command line.
// Every option has one name: "port" in the file, "--port" on the command line; dashes and
// underscores are the same.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/table.h"

namespace qfpy::server {

struct ServerOptions {
    std::string listen = "127.0.0.1";
    std::int64_t port = 7020;
    std::int64_t tables = 16;
    std::string database = "qfpy-server.sqlite";
    std::string secretFile; // empty: the QFPY_SECRET environment variable
    std::int64_t startingCoins = 20000;
    std::string pageAddress; // login answer bytes 16-115; empty: none
    std::optional<std::uint64_t> seed; // none: a random seed per table
    std::int64_t loginLimitMs = 10000; // a connection must log in within this
    std::int64_t idleLimitMs = 600000; // silence closes a connection between hands
    std::int64_t floodPacketsPerSecond = 40;
    // How long one store statement waits for a database locked by another process.
    std::int64_t storeBusyMs = 5000;
    TableConfig table;
    // Parsed as 64-bit numbers, copied into `table` after range checks.
    std::int64_t botsOption = 3;
    std::int64_t roomValueOption = 10;
    std::int64_t turnSecondsOption = 20;
    std::int64_t chatBurstOption = 5;
    std::int64_t botChatOption = 1;
    // The quick phrases the computer players say; empty: "chat.ini" beside the program.
    std::string chatIni;

    // --simulate N: play N hands of computer players and exit.
    std::optional<std::uint64_t> simulate;
    // --duel A,B with --simulate N: N deals, each played twice with the strategies' seats
    // swapped, A's score against B's.
    std::optional<std::array<strategy::Kind, 2>> duel;
    bool help = false;
};

struct OptionsResult {
    ServerOptions options;
    std::vector<std::string> errors;
};

// argv[0] is skipped. File errors, unknown names and bad values all land in `errors`.
OptionsResult ParseOptions(const std::vector<std::string>& args);

// The --help text.
std::string OptionsHelp();

} // namespace qfpy::server
