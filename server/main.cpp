// qfpy-server: the local game server. See --help and docs/protocol.md.

#include <csignal>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/signalfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "game/simulation.h"
#include "keys/login_keys.h"
#include "net/game_server.h"
#include "net/options.h"
#include "store/store.h"

namespace {

// Exit status for bad arguments, an unusable secret, an unopenable store or a failed listen.
constexpr int kUsageError = 2;
// Exit status of a simulation or duel that found at least one rule violation.
constexpr int kViolationFound = 1;
// Without --seed, simulations use seed 1, so two runs with the same options repeat each other.
constexpr std::uint64_t kDefaultSimulationSeed = 1;

int RunDuel(const qfpy::server::ServerOptions& options)
{
    using qfpy::strategy::KindName;
    const auto kinds = *options.duel;
    const auto d
        = qfpy::server::Duel(*options.simulate, options.seed.value_or(kDefaultSimulationSeed), kinds[0], kinds[1]);
    const std::string a(KindName(kinds[0]));
    const std::string b(KindName(kinds[1]));
    std::printf("deals: %llu, each played twice with the seats swapped (%llu hands)\n",
        static_cast<unsigned long long>(d.deals), static_cast<unsigned long long>(d.hands));
    std::printf("mean absolute score per seat and hand: %.2f\n", d.meanAbsoluteScore);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& side = d.sides[i];
        std::printf("%s: mean score per seat and hand %+.2f; landlord wins %.3f of %llu, farmers win %.3f of %llu\n",
            i == 0 ? a.c_str() : b.c_str(), side.MeanScore(), side.LandlordWinRate(),
            static_cast<unsigned long long>(side.landlordHands), side.FarmerWinRate(),
            static_cast<unsigned long long>(side.farmerHands));
    }
    // Example: a difference of 0.30 against a mean absolute score of 6.00 prints 0.050; a mean of
    // 0 prints 0 rather than dividing by zero.
    const double ratio = d.meanAbsoluteScore > 0 ? d.difference / d.meanAbsoluteScore : 0;
    // The interval is the difference plus and minus halfWidth.
    std::printf("%s - %s: %+.2f per seat and hand, 95%% interval %+.2f .. %+.2f (%.3f of the mean absolute score)\n",
        a.c_str(), b.c_str(), d.difference, d.difference - d.halfWidth, d.difference + d.halfWidth, ratio);
    std::printf("deals without a bid: %llu\n", static_cast<unsigned long long>(d.redeals));
    std::printf("hands per second: %.0f\n", d.HandsPerSecond());
    std::printf("rule violations: %llu\n", static_cast<unsigned long long>(d.violations));
    return d.violations == 0 ? 0 : kViolationFound;
}

// A single-strategy simulation uses the first seat's bot strategy. It returns before the secret
// and the store are read, so it needs neither.
int RunSimulation(const qfpy::server::ServerOptions& options)
{
    if (options.duel)
        return RunDuel(options);
    const auto summary = qfpy::server::Simulate(
        *options.simulate, options.seed.value_or(kDefaultSimulationSeed), options.table.botStrategy[0]);
    std::printf("hands: %llu\n", static_cast<unsigned long long>(summary.hands));
    std::printf("landlord win rate: %.3f\n", summary.LandlordWinRate());
    std::printf("average bombs: %.3f\n", summary.BombsPerHand());
    std::printf("deals without a bid: %llu\n", static_cast<unsigned long long>(summary.redeals));
    std::printf("hands per second: %.0f\n", summary.HandsPerSecond());
    std::printf("rule violations: %llu\n", static_cast<unsigned long long>(summary.violations));
    return summary.violations == 0 ? 0 : kViolationFound;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace qfpy::server;
    const OptionsResult parsed = ParseOptions(std::vector<std::string>(argv, argv + argc));
    // --help is answered before any parse errors are reported.
    if (parsed.options.help) {
        std::fputs(OptionsHelp().c_str(), stdout);
        return 0;
    }
    if (!parsed.errors.empty()) {
        for (const auto& e : parsed.errors)
            std::fprintf(stderr, "qfpy-server: %s\n", e.c_str());
        std::fprintf(stderr, "qfpy-server: see --help\n");
        return kUsageError;
    }
    if (parsed.options.duel && !parsed.options.simulate) {
        std::fprintf(stderr, "qfpy-server: --duel needs --simulate N\n");
        return kUsageError;
    }
    // Simulation modes end here, before the secret, the store and the network are set up.
    if (parsed.options.simulate)
        return RunSimulation(parsed.options);
    ServerOptions options = parsed.options;

    std::string error;
    const auto secret = LoadSecret(options.secretFile, error);
    if (!secret) {
        std::fprintf(stderr, "qfpy-server: refusing to start: %s\n", error.c_str());
        return kUsageError;
    }
    PlayerStore store;
    if (!store.Open(options.database, error)) {
        std::fprintf(stderr, "qfpy-server: cannot open the store %s: %s\n", options.database.c_str(), error.c_str());
        return kUsageError;
    }

    // SIGINT and SIGTERM arrive as readable data on a descriptor the event loop watches, so the
    // shutdown runs as an ordinary event.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    // Blocked before QCoreApplication and the store workers start their threads: new threads
    // inherit this mask, so the signals reach only the descriptor, never a default handler that
    // would end the process.
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    // Non-blocking, so the drain loop below stops once no record is left.
    const int signalFd = signalfd(-1, &blocked, SFD_CLOEXEC | SFD_NONBLOCK);

    QCoreApplication app(argc, argv);
    // The computer players' quick phrases: the file the clients ship, beside the server too.
    if (options.table.botChat) {
        const std::string path = options.chatIni.empty()
            ? QCoreApplication::applicationDirPath().toStdString() + "/chat.ini"
            : options.chatIni;
        auto phrases = std::make_shared<const PhraseLists>(ReadPhraseFile(path));
        // A log line: standard output carries only the "listening on" line, which callers read for
        // the port.
        std::fprintf(stderr, "qfpy-server: %zu + %zu quick phrases from %s\n", (*phrases)[0].size(),
            (*phrases)[1].size(), path.c_str());
        options.table.botPhrases = std::move(phrases);
    }
    // The store is declared before the server, so it outlives the server and its workers.
    GameServer server(options, *secret, store);
    if (!server.Listen(error)) {
        std::fprintf(stderr, "qfpy-server: cannot listen on %s:%lld: %s\n", options.listen.c_str(),
            static_cast<long long>(options.port), error.c_str());
        return kUsageError;
    }
    // Finished ends the loop once shutdown is complete, or once the grace period after Shutdown
    // has run out.
    QObject::connect(&server, &GameServer::Finished, &app, &QCoreApplication::quit);
    QSocketNotifier notifier(signalFd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &server, [&] {
        signalfd_siginfo info{};
        // Reads every queued record so the notifier does not fire again for them; a later signal
        // calls Shutdown again, and that call returns at once.
        while (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) { }
        std::fprintf(stderr, "qfpy-server: shutting down\n");
        server.Shutdown();
    });
    // Flushed at once because stdout is block-buffered when piped, and callers read this line for
    // the port.
    std::printf("qfpy-server: listening on %s:%u\n", options.listen.c_str(), static_cast<unsigned>(server.Port()));
    std::fflush(stdout);
    const int status = app.exec();
    close(signalFd);
    std::printf("qfpy-server: stopped\n");
    return status;
}
