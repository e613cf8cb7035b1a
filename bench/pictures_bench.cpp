// Loading the table's pictures at startup: every compiled picture read from the resource store
// and turned into what is drawn, once as the Qt view does it (pixmaps from the GIF bytes) and
// once with our own reader (all frames composed, as the animated picture control does).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include "platform/qt/qt_resource_store.h"
#include "table/gif_decoder.h"

namespace {

std::vector<int> Ids()
{
    std::vector<int> ids;
    for (const QString& name : QDir(QStringLiteral(":/GIF")).entryList(QDir::Files))
        ids.push_back(name.section(QLatin1Char('.'), 0, 0).toInt());
    return ids;
}

void AllPicturesAsPixmaps(benchmark::State& state)
{
    const auto ids = Ids();
    for (auto _ : state) {
        qfpy::platform::QtResourceStore store; // a fresh store reads every resource again
        for (int id : ids) {
            const auto bytes = store.Resource("GIF", id);
            QPixmap pixmap;
            pixmap.loadFromData(bytes->data(), static_cast<uint>(bytes->size()), "GIF");
            benchmark::DoNotOptimize(pixmap);
        }
    }
    state.counters["pictures"] = static_cast<double>(ids.size());
}
BENCHMARK(AllPicturesAsPixmaps)->Unit(benchmark::kMillisecond);

void AllPicturesDecodedAndComposed(benchmark::State& state)
{
    const auto ids = Ids();
    qfpy::platform::QtResourceStore store;
    for (auto _ : state) {
        for (int id : ids) {
            const auto gif = qfpy::table::DecodeGif(*store.Resource("GIF", id));
            benchmark::DoNotOptimize(qfpy::table::ComposeAll(*gif));
        }
    }
}
BENCHMARK(AllPicturesDecodedAndComposed)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // pixmaps need a GUI application
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
