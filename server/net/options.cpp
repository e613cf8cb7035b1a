/*
 * Turns the server's command line and an optional config file into one ServerOptions, and collects
 * every problem as a line of text instead of stopping at the first. A single static table of
 * Option entries pairs each file spelling with its help line and a setter that parses and
 * range-checks the value. Apply looks names up in that table for both sources, and OptionsHelp
 * prints from it. ParseOptions first splits the arguments, then applies the file's values, then
 * the command-line ones, so a later value overwrites an earlier one. Last, it copies the 64-bit
 * staging fields into the narrower table config.
 */
#include "net/options.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <sstream>

#include "game/config_file.h"

namespace qfpy::server {

namespace {

// One row of the option table; set returns false when the text is not acceptable, and Apply turns
// that into an error line.
struct Option {
    const char* name; // file spelling
    const char* help;
    // The string setters store the value before checking it, so a rejected empty or overlong value
    // is still left in the options next to its error.
    std::function<bool(ServerOptions&, const std::string&)> set;
};

// Succeeds only when the whole text is one decimal number within [min, max]; out is written only
// then. Empty text, leading spaces, a '+' and trailing characters all fail: "12x" stops parsing at
// 'x', so end differs from the text's end. For example, "70000" against the port's maximum of
// 65535 returns false, and the port keeps its old value.
bool ToInt(const std::string& text, std::int64_t min, std::int64_t max, std::int64_t& out)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < min || value > max)
        return false;
    out = value;
    return true;
}

// One day in milliseconds (86,400,000), the upper bound of every *_ms option.
constexpr std::int64_t kMaxMs = 24LL * 3600 * 1000;
constexpr std::int64_t kMaxPort = 65535;
constexpr std::int64_t kMaxTables = 4096;
constexpr std::int64_t kMaxCoins = 1'000'000'000'000;
constexpr std::int64_t kMaxRoomValue = 1'000'000;
constexpr std::int64_t kMaxTurnSeconds = 255;
// The header puts the page address at login answer bytes 16-115, which is 100 bytes.
constexpr std::size_t kPageAddressBytes = 100;

// An integer option stored in an int64 member.
template <typename Get> Option Int(const char* name, const char* help, std::int64_t min, std::int64_t max, Get get)
{
    // min, max and get are captured by copy. get returns a reference to the int64 member, so ToInt
    // writes into it directly and leaves it untouched when parsing or the range check fails.
    return {name, help, [=](ServerOptions& o, const std::string& v) { return ToInt(v, min, max, get(o)); }};
}

const std::vector<Option>& Options()
{
    // Built once, on the first call. The entry order is the order OptionsHelp prints, and Find
    // scans it linearly.
    static const std::vector<Option> options = {
        {"listen", "address to listen on (default 127.0.0.1)",
            [](ServerOptions& o, const std::string& v) {
                o.listen = v;
                return !v.empty();
            }},
        Int("port", "TCP port (default 7020)", 0, kMaxPort, [](ServerOptions& o) -> std::int64_t& { return o.port; }),
        Int("tables", "number of tables, ids 1..N (default 16)", 1, kMaxTables,
            [](ServerOptions& o) -> std::int64_t& { return o.tables; }),
        {"database", "SQLite file of players and hands (default qfpy-server.sqlite)",
            [](ServerOptions& o, const std::string& v) {
                o.database = v;
                return !v.empty();
            }},
        {"secret_file", "file whose first line is the secret shared with the hall (else $QFPY_SECRET)",
            [](ServerOptions& o, const std::string& v) {
                o.secretFile = v;
                return !v.empty();
            }},
        Int("starting_coins", "coins of a new account (default 20000)", 0, kMaxCoins,
            [](ServerOptions& o) -> std::int64_t& { return o.startingCoins; }),
        {"page_address", "advertisement page sent with the login answer (at most 100 bytes)",
            [](ServerOptions& o, const std::string& v) {
                o.pageAddress = v;
                // The limit counts bytes, not characters; exactly 100 bytes is accepted.
                return v.size() <= kPageAddressBytes;
            }},
        {"seed", "shuffle seed (table t uses seed + t); default random",
            [](ServerOptions& o, const std::string& v) {
                std::int64_t seed = 0;
                // Negative text is rejected, so only 0..INT64_MAX can be reached, even though the
                // stored seed is unsigned.
                if (!ToInt(v, 0, INT64_MAX, seed))
                    return false;
                o.seed = static_cast<std::uint64_t>(seed);
                return true;
            }},
        {"simulate", "play N hands of four computer players without network, print a summary, exit",
            [](ServerOptions& o, const std::string& v) {
                std::int64_t n = 0;
                // Zero is rejected: a simulation plays at least one hand.
                if (!ToInt(v, 1, INT64_MAX, n))
                    return false;
                o.simulate = static_cast<std::uint64_t>(n);
                return true;
            }},
        {"duel", "with --simulate N: two strategies (new, old) on the same N deals, seats swapped: A,B",
            [](ServerOptions& o, const std::string& v) {
                // Splits at the first comma, so "new,old" gives A = "new" and B = "old".
                // Everything after that comma goes to B, and a value with no comma fails.
                const std::size_t comma = v.find(',');
                if (comma == std::string::npos)
                    return false;
                const auto a = strategy::KindFromName(std::string_view(v).substr(0, comma));
                const auto b = strategy::KindFromName(std::string_view(v).substr(comma + 1));
                if (!a || !b)
                    return false;
                // Kept in the order given: A first, B second.
                o.duel = std::array<strategy::Kind, 2>{*a, *b};
                return true;
            }},
        {"bot_strategy", "the computer players' strategy: new (default) or old, the first simple one",
            [](ServerOptions& o, const std::string& v) {
                const auto kind = strategy::KindFromName(v);
                if (!kind)
                    return false;
                // Every seat of botStrategy gets the same kind.
                o.table.botStrategy.fill(*kind);
                return true;
            }},
        Int("bots", "computer players that join a table with a person (0..3, default 3)", 0, 3,
            [](ServerOptions& o) -> std::int64_t& { return o.botsOption; }),
        Int("bot_delay_ms", "wait before a computer player sits down (default 1000)", 0, kMaxMs,
            [](ServerOptions& o) -> std::int64_t& { return o.table.botDelayMs; }),
        Int("bot_think_ms", "a computer player's time per decision (default 1000)", 0, kMaxMs,
            [](ServerOptions& o) -> std::int64_t& { return o.table.botThinkMs; }),
        Int("bot_ready_ms", "computer players get ready this long after a settlement (default 3000)", 0, kMaxMs,
            [](ServerOptions& o) -> std::int64_t& { return o.table.botReadyMs; }),
        Int("room_value", "stake of a table (default 10)", 1, kMaxRoomValue,
            [](ServerOptions& o) -> std::int64_t& { return o.roomValueOption; }),
        Int("turn_seconds", "turn seconds told in the login answer (default 20)", 1, kMaxTurnSeconds,
            [](ServerOptions& o) -> std::int64_t& { return o.turnSecondsOption; }),
        Int("start_limit_ms", "first hand starts this long after the table filled (default 15000)", 0, kMaxMs,
            [](ServerOptions& o) -> std::int64_t& { return o.table.startLimitMs; }),
        Int("bid_limit_ms", "server limit for a bid (default 18000)", 0, kMaxMs,
            [](ServerOptions& o) -> std::int64_t& { return o.table.bidLimitMs; }),
        Int("deal_ms", "the client's deal animation, waited before a deal's first bid (default 2000)", 0, kMaxMs,
            [](ServerOptions& o) -> std::int64_t& { return o.table.dealMs; }),
        Int("show_limit_ms", "server limit for the show choice (default 13000)", 0, kMaxMs,
            [](ServerOptions& o) -> std::int64_t& { return o.table.showLimitMs; }),
        Int("ready_limit_ms", "next hand starts this long after a settlement (default 18000)", 0, kMaxMs,
            [](ServerOptions& o) -> std::int64_t& { return o.table.readyLimitMs; }),
        Int("play_limit_ms", "server limit for a play (default 23000)", 0, kMaxMs,
            [](ServerOptions& o) -> std::int64_t& { return o.table.playLimitMs; }),
        Int("reconnect_grace_ms", "seat kept for a reconnect during a hand (default 70000)", 0, kMaxMs,
            [](ServerOptions& o) -> std::int64_t& { return o.table.reconnectGraceMs; }),
        Int("login_limit_ms", "a connection must log in within this (default 10000)", 1, kMaxMs,
            [](ServerOptions& o) -> std::int64_t& { return o.loginLimitMs; }),
        Int("idle_limit_ms", "silence that closes a connection between hands (default 600000)", 1, kMaxMs,
            [](ServerOptions& o) -> std::int64_t& { return o.idleLimitMs; }),
        Int("flood_packets_per_second", "more packets than this in one second close a connection (default 40)", 1,
            100000, [](ServerOptions& o) -> std::int64_t& { return o.floodPacketsPerSecond; }),
        Int("store_busy_ms", "how long a store write waits for a database locked elsewhere (default 5000)", 0, kMaxMs,
            [](ServerOptions& o) -> std::int64_t& { return o.storeBusyMs; }),
        Int("chat_burst", "chat lines a player may send per chat window (default 5)", 1, 1000,
            [](ServerOptions& o) -> std::int64_t& { return o.chatBurstOption; }),
        Int("chat_window_ms", "the chat window (default 10000)", 1, kMaxMs,
            [](ServerOptions& o) -> std::int64_t& { return o.table.chatWindowMs; }),
        Int("bot_chat", "computer players say a quick phrase now and then (1, default) or never (0)", 0, 1,
            [](ServerOptions& o) -> std::int64_t& { return o.botChatOption; }),
        {"chat_ini", "the quick phrases the clients ship (default: chat.ini beside qfpy-server)",
            [](ServerOptions& o, const std::string& v) {
                o.chatIni = v;
                return !v.empty();
            }},
    };
    return options;
}

// Maps the command-line spelling to the file spelling: "bot-delay-ms" becomes "bot_delay_ms". Case
// is kept, so "Port" matches nothing. name is taken by value, so the caller's string is left as it
// is.
std::string FileName(std::string name)
{
    for (char& c : name) {
        if (c == '-')
            c = '_';
    }
    return name;
}

const Option* Find(const std::string& name)
{
    for (const Option& o : Options()) {
        // The converted name is compared by content with each entry; no table name contains a
        // dash, so underscores and dashes are interchangeable here.
        if (FileName(name) == o.name)
            return &o;
    }
    return nullptr;
}

// where is either the config path plus ": " or empty for the command line. The messages use the
// name as the user wrote it.
void Apply(ServerOptions& o, const std::string& name, const std::string& value, const std::string& where,
    std::vector<std::string>& errors)
{
    const Option* option = Find(name);
    if (!option)
        errors.push_back(where + "unknown option " + name);
    else if (!option->set(o, value))
        errors.push_back(where + "bad value for " + name + ": " + value);
}

} // namespace

// args[0] is skipped because the loop starts at 1.
OptionsResult ParseOptions(const std::vector<std::string>& args)
{
    OptionsResult result;
    ServerOptions& o = result.options;
    // Command-line pairs are held back and applied after the file, so they win wherever --config
    // appears among them.
    std::vector<std::pair<std::string, std::string>> line;
    std::string configPath;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Parsing goes on after --help, so errors in the rest of the line are still reported.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        // Anything that does not start with "--" is an error, including "-p"; only "-h" is allowed
        // as a short form, above.
        if (arg.rfind("--", 0) != 0) {
            result.errors.push_back("unexpected argument " + arg);
            continue;
        }
        std::string name = arg.substr(2);
        std::string value;
        // "--port=7021" splits at the first '=', so the value may itself contain '='. Without '='
        // the next argument is taken as the value, even one starting with "--": "--listen --port"
        // sets listen to "--port".
        const std::size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            result.errors.push_back("--" + name + " needs a value");
            continue;
        }
        // "config" exists only here; it is not in the table, so a config line naming it is
        // reported as unknown. A repeated --config keeps the last path, and an empty path reads no
        // file.
        if (name == "config")
            configPath = value;
        else
            line.emplace_back(name, value);
    }
    if (!configPath.empty()) {
        std::ifstream file(configPath, std::ios::binary);
        if (!file) {
            result.errors.push_back("cannot read the config file " + configPath);
        } else {
            // Reads at most kMaxConfigBytes + 1 bytes, and gcount trims the buffer to what
            // arrived. The text can exceed the limit only when the file does, and then by exactly
            // one byte.
            std::string text(kMaxConfigBytes + 1, '\0');
            file.read(text.data(), static_cast<std::streamsize>(text.size()));
            text.resize(static_cast<std::size_t>(file.gcount()));
            // The file's own syntax errors are reported with its path, and its values still go
            // through Apply in the order ParseConfig gives them.
            const ConfigFile config = ParseConfig(text);
            for (const auto& e : config.errors)
                result.errors.push_back(configPath + ": " + e);
            for (const auto& [key, value] : config.values)
                Apply(o, key, value, configPath + ": ", result.errors);
        }
    }
    // Applied last, in command-line order: of two valid values for the same option, the later one
    // stays.
    for (const auto& [name, value] : line)
        Apply(o, name, value, "", result.errors);
    // Runs even when errors were collected. The ranges above keep each value inside its target
    // type: turn_seconds at most 255 for uint8_t, room_value at most 1,000,000 for uint32_t, bots
    // 0..3.
    o.table.bots = static_cast<int>(o.botsOption);
    o.table.roomValue = static_cast<std::uint32_t>(o.roomValueOption);
    o.table.turnSeconds = static_cast<std::uint8_t>(o.turnSecondsOption);
    o.table.chatBurst = static_cast<int>(o.chatBurstOption);
    o.table.botChat = o.botChatOption != 0;
    return result;
}

// Builds the help text from the same table, turning each file name back into a dashed flag.
std::string OptionsHelp()
{
    std::ostringstream text;
    text << "Usage: qfpy-server [--config FILE] [--NAME VALUE]...\n"
            "       qfpy-server --simulate N [--seed S] [--duel new,old]\n\n"
            "The local game server of qfpy: tables of four seats, computer players, a SQLite store.\n"
            "Every option may also be given in the config file as \"name = value\" (one per line,\n"
            "'#' starts a comment); the command line wins. The secret shared with the hall comes\n"
            "from --secret-file or the QFPY_SECRET environment variable and is never built in.\n\n";
    for (const Option& o : Options()) {
        std::string flag = std::string("--") + o.name;
        for (char& c : flag) {
            if (c == '_')
                c = '-';
        }
        // Pads each flag to 28 characters: "--port" (6) gets 22 spaces, so every help text starts
        // in the same column. A flag of 28 characters or more gets a single space.
        text << "  " << flag << std::string(flag.size() < 28 ? 28 - flag.size() : 1, ' ') << o.help << "\n";
    }
    return text.str();
}

} // namespace qfpy::server
