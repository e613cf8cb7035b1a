// A full repaint of the table window under the offscreen platform: 33 cards in the own hand
// and 40 other visible pictures (avatars, bar buttons, fans, bubbles, ready marks, play
// buttons, bottom cards, the clock and a face-up row), at scale 1.0 and on a small screen.
// Target: under 4 ms at scale 1.0.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "placeholder_pictures.h"
#include "platform/qt/qt_view.h"
#include "table_scene.h"

namespace {

using qfpy::table::testing::PlaceholderPictures;
using qfpy::table::testing::TableScene;

constexpr int kHandCards = 33;
constexpr int kTopRowCards = 6;

void Repaint(benchmark::State& run, qfpy::platform::ScreenSize screen)
{
    static PlaceholderPictures pictures;
    TableScene scene(pictures, screen, kHandCards, kTopRowCards);
    qfpy::qt::View view(&pictures);
    view.Attach(scene.main.form);
    scene.main.form.Show();
    QWidget* window = view.WidgetOf(scene.main.form);
    QImage target(window->size(), QImage::Format_ARGB32_Premultiplied);
    // First paint outside the timing: pictures are decoded once and kept by the view.
    window->render(&target);
    for (auto _ : run) {
        QPainter painter(&target);
        window->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    run.counters["other_pictures"] = scene.OtherVisiblePictures();
}

void BM_TableRepaint_1024x768(benchmark::State& run)
{
    Repaint(run, {1024, 768});
}
BENCHMARK(BM_TableRepaint_1024x768)->Unit(benchmark::kMillisecond);

void BM_TableRepaint_800x600(benchmark::State& run)
{
    Repaint(run, {800, 600});
}
BENCHMARK(BM_TableRepaint_800x600)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
