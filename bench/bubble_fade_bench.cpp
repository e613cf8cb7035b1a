// The cost of a speech bubble's fade in the real client: a bubble shown through the Qt view and
// faded on real Qt timers from the first tick to the last (about 5.1 s), the process's CPU time
// over that wall time. Target: under 1 % of a core. Run it under Xvfb for a real window system
// (masks and opacity are real there); on the offscreen platform it measures the same work
// without a compositor.
#include <benchmark/benchmark.h>

#include <ctime>

#include <QApplication>
#include <QTemporaryDir>

#include "client/client.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_view.h"

namespace {

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_BubbleFade(benchmark::State& run)
{
    qfpy::platform::QtPlatform platform;
    qfpy::client::Client client(platform);
    qfpy::qt::View view(&platform.Resources());
    for (qfpy::ui::Form* form : client.Forms())
        view.Attach(*form);
    client.main.form.Move(0, 0, 1024, 768);
    client.main.form.Show();
    auto& bubbles = client.chat.bubbles;
    double cpu = 0;
    double wall = 0;
    for (auto _ : run) {
        bubbles.ShowSpeakBox(1);
        bubbles.Window(1).form.Show();
        QApplication::processEvents();
        const double cpuStart = ProcessCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        bubbles.showMe(1, 1, "快点出牌吧，别睡着了！", qfpy::chat::kPhrasePeak, qfpy::chat::kPhraseFadeIn,
            qfpy::chat::kPhraseFadeOut, qfpy::chat::kPhraseHold);
        while (bubbles.tmrFadeIn(1).Enabled())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    run.counters["fade_s"] = wall / static_cast<double>(run.iterations());
    run.counters["cpu_ms"] = 1000 * cpu / static_cast<double>(run.iterations());
    run.counters["core_percent"] = 100 * cpu / wall;
}
BENCHMARK(BM_BubbleFade)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
