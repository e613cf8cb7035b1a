// qfpy-load: T tables of four scripted clients against a running qfpy-server, each answering
// every turn at once with legal plays. Prints hands per second, missed turn deadlines, refused
// packets, and (given --server-pid) the server's peak memory and CPU share.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "keys/login_keys.h"
#include "load/scripted_client.h"

namespace {

// Exit status for bad arguments and for an unusable secret; a seating timeout exits with 1, and a
// failed event loop with its own status.
constexpr int kUsageError = 2;
// Up to 20 connections per tick, one tick every 5 ms: 100 tables (400 clients) are all started
// after 20 ticks, about 100 ms.
constexpr int kConnectsPerBatch = 20;
constexpr int kBatchIntervalMs = 5;
// Every key is issued once, before connecting, and expires a day after that moment.
constexpr std::uint64_t kKeyValiditySeconds = 24 * 3600;
constexpr int kSeats = 4;

const char* const kUsage = "Usage: qfpy-load [--host ADDR] [--port N] [--tables T] [--first-table N] [--seconds S]\n"
                           "                 [--secret-file FILE] [--server-pid PID]\n"
                           "Opens T tables of four scripted clients (accounts load<table>s<seat>) against a running\n"
                           "qfpy-server and plays at full speed for S seconds after every client is seated.\n";

// A serverPid of 0 or below skips the /proc samples, and with them the server CPU and memory
// lines.
struct LoadOptions {
    QString host = QStringLiteral("127.0.0.1");
    int port = 7020;
    int tables = 1;
    int firstTable = 1;
    int seconds = 10;
    std::string secretFile;
    long serverPid = 0;
};

// The server's CPU time (user + system) in seconds and its peak resident memory in KiB.
struct ProcessSample {
    double cpuSeconds = 0;
    long peakKiB = 0;
};

// Zeros come back for a pid of 0 or below; an unreadable stat file leaves cpuSeconds at 0, and an
// unreadable status file leaves peakKiB at 0.
ProcessSample Sample(long pid)
{
    ProcessSample sample;
    if (pid <= 0)
        return sample;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name (which may hold spaces) start after the last ')'.
    const auto close = text.rfind(')');
    if (close != std::string::npos) {
        // close + 2 skips the ')' and the space after it, so the first token read is field 3 (the
        // state), hence the loop counter starts at 3.
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        unsigned long utime = 0;
        unsigned long stime = 0;
        // Fields 14 and 15 are user and system time in clock ticks; the loop stops after 15 or
        // when the stream runs out.
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                utime = std::stoul(field);
            if (i == 15)
                stime = std::stoul(field);
        }
        // Example: 250 user ticks plus 150 system ticks at 100 ticks per second give 4.0 s.
        sample.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind at position 0 is a prefix test; substr(6) leaves something like " 12345 kB", and
        // stol skips the leading blanks and stops at the next one, giving 12345.
        if (line.rfind("VmHWM:", 0) == 0)
            sample.peakKiB = std::stol(line.substr(6));
    }
    return sample;
}

// Wall-clock seconds since the epoch, the same scale IssueKey's expiry uses.
std::uint64_t NowSeconds()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// Every option takes a value. --help, a name with no value after it, an unknown name or a number
// that does not parse all return false, and main then prints the usage.
bool ParseArgs(int argc, char** argv, LoadOptions& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h" || i + 1 >= argc)
            return false;
        // Consumes the value, so the loop goes on at the next option name.
        const std::string value = argv[++i];
        try {
            if (name == "--host")
                o.host = QString::fromStdString(value);
            else if (name == "--port")
                o.port = std::stoi(value);
            else if (name == "--tables")
                o.tables = std::stoi(value);
            else if (name == "--first-table")
                o.firstTable = std::stoi(value);
            else if (name == "--seconds")
                o.seconds = std::stoi(value);
            else if (name == "--secret-file")
                o.secretFile = value;
            else if (name == "--server-pid")
                o.serverPid = std::stol(value);
            else
                return false;
        } catch (...) {
            return false;
        }
    }
    // A negative --server-pid passes this check and only turns the sampling off.
    return o.port > 0 && o.port <= 65535 && o.tables > 0 && o.firstTable > 0 && o.seconds > 0;
}

} // namespace

int main(int argc, char** argv)
{
    using qfpy::server::ScriptedClient;
    LoadOptions options;
    if (!ParseArgs(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return kUsageError;
    }
    std::string error;
    const auto secret = qfpy::server::LoadSecret(options.secretFile, error);
    if (!secret) {
        std::fprintf(stderr, "qfpy-load: %s\n", error.c_str());
        return kUsageError;
    }
    QCoreApplication app(argc, argv);

    // Clients are stored table by table, four seats each, so index % 4 == 0 is the seat-0 client
    // of a table.
    std::vector<std::unique_ptr<ScriptedClient>> clients;
    for (int t = 0; t < options.tables; ++t) {
        const int table = options.firstTable + t;
        for (int seat = 0; seat < kSeats; ++seat) {
            // Example: table 3, seat 2 gives the account "load3s2", with a key for exactly that
            // table and seat.
            const std::string account = "load" + std::to_string(table) + "s" + std::to_string(seat);
            const std::string key
                = qfpy::server::IssueKey(*secret, account, table, seat, NowSeconds() + kKeyValiditySeconds);
            clients.push_back(std::make_unique<ScriptedClient>(account, key, true));
        }
    }
    // Connections go out in small batches so the server's listen queue never overflows.
    std::size_t started = 0;
    QTimer connector;
    // Clients are started in index order; the timer stops once the last one is started. The lambda
    // captures by reference the locals that live until exec returns.
    QObject::connect(&connector, &QTimer::timeout, [&] {
        for (int i = 0; i < kConnectsPerBatch && started < clients.size(); ++i)
            clients[started++]->Start(options.host, static_cast<std::uint16_t>(options.port));
        if (started == clients.size())
            connector.stop();
    });
    connector.start(kBatchIntervalMs);

    QElapsedTimer clock;
    clock.start();
    // A client counts as seated once its first SeatAndProfile packet has set a nonzero seat.
    const auto seated = [&] {
        for (const auto& c : clients) {
            if (c->SeatBit() == 0)
                return false;
        }
        return true;
    };
    // All four seats count the same settlement, so hands are taken from one client per table; the
    // other counters are summed over every client.
    const auto totals = [&] {
        ScriptedClient::Counters sum;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            const auto& s = clients[i]->Stats();
            if (i % kSeats == 0)
                sum.hands += s.hands;
            sum.missedDeadlines += s.missedDeadlines;
            sum.refused += s.refused;
            sum.answers += s.answers;
        }
        return sum;
    };

    ScriptedClient::Counters atStart;
    ProcessSample serverAtStart;
    // -1 means the measured window has not started: the watch is still waiting for every client to
    // be seated.
    qint64 measureStart = -1;
    QTimer watch;
    // Every 100 ms: before seating it either starts the window (snapshotting counters and the
    // server sample) or gives up 60 s after the clock started; afterwards it quits once the window
    // has run.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (measureStart < 0) {
            if (seated()) {
                measureStart = clock.elapsed();
                atStart = totals();
                serverAtStart = Sample(options.serverPid);
                std::printf("qfpy-load: %zu clients seated after %.1f s; measuring %d s\n", clients.size(),
                    static_cast<double>(measureStart) / 1000.0, options.seconds);
                std::fflush(stdout);
            } else if (clock.elapsed() > 60000) {
                std::fprintf(stderr, "qfpy-load: not every client was seated within 60 s\n");
                QCoreApplication::exit(1);
            }
            return;
        }
        // 1000LL keeps seconds * 1000 from overflowing int.
        if (clock.elapsed() - measureStart >= options.seconds * 1000LL)
            QCoreApplication::quit();
    });
    watch.start(100);
    const int status = app.exec();
    // exit(1) from the timeout returns 1. A loop that ends with 0 but no window is also reported
    // as 1.
    if (status != 0 || measureStart < 0)
        return status == 0 ? 1 : status;

    // The watch ticks every 100 ms, so the window can run up to one tick past --seconds; the rates
    // divide by the true length.
    const double elapsed = static_cast<double>(clock.elapsed() - measureStart) / 1000.0;
    const auto end = totals();
    const ProcessSample serverAtEnd = Sample(options.serverPid);
    // Hands and answers are differences over the window; missed deadlines and refused packets are
    // totals counted since connecting.
    const auto hands = end.hands - atStart.hands;
    std::printf("tables: %d (%zu clients)\n", options.tables, clients.size());
    std::printf("hands: %llu in %.1f s = %.1f hands per second\n", static_cast<unsigned long long>(hands), elapsed,
        static_cast<double>(hands) / elapsed);
    std::printf("plays and passes answered: %llu\n", static_cast<unsigned long long>(end.answers - atStart.answers));
    std::printf("missed turn deadlines: %llu\n", static_cast<unsigned long long>(end.missedDeadlines));
    std::printf("refused packets: %llu\n", static_cast<unsigned long long>(end.refused));
    if (options.serverPid > 0) {
        // Example: 5 s of server CPU over a 10 s window prints 50 % of one core.
        std::printf(
            "server CPU: %.0f %% of one core\n", 100.0 * (serverAtEnd.cpuSeconds - serverAtStart.cpuSeconds) / elapsed);
        // VmHWM is the server's peak since the server started, not just the peak during the
        // window.
        std::printf("server peak memory: %.1f MiB\n", static_cast<double>(serverAtEnd.peakKiB) / 1024.0);
    }
    return 0;
}
