// qfpy-assets: for the people who draw and check the table's pictures, built on the client's
// own compiled resources and its animated picture control.
//
//   qfpy-assets list                  one line per resource: <id> <type> <width>x<height> <frames>
//   qfpy-assets export DIR            every resource to DIR/<id>.gif
//   qfpy-assets frames FILE.gif DIR   plays the file through the animated picture control and
//                                     writes each picture it shows as DIR/frame_<n>.png, printing
//                                     "<n> <ms>" for how long each one stays
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include "platform/qt/qt_resource_store.h"
#include "platform/ui/form.h"
#include "step_platform.h"
#include "table/ani_gif.h"
#include "table/gif_decoder.h"
#include "table/image_resource.h"

namespace {

// Type passed to the store and printed by list; ResourceIds reads the same set from the ":/GIF"
// resource folder.
constexpr const char* kType = "GIF";
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
// Bad or missing arguments give 2, apart from 1 for a failed read or write.
constexpr int kExitUsage = 2;
// Timer ticks allowed for one file: far more than any real animation needs.
constexpr int kTickLimit = 1000000;

constexpr const char* kUsage
    = "Usage: qfpy-assets list                  one line per picture: <id> <type> <width>x<height> <frames>\n"
      "       qfpy-assets export DIR            every picture to DIR/<id>.gif\n"
      "       qfpy-assets frames FILE.gif DIR   play FILE.gif through the table's animated picture\n"
      "                                         control; each picture shown to DIR/frame_<n>.png,\n"
      "                                         printing \"<n> <ms>\" for how long it stays\n\n"
      "The pictures of the table, as the client has them compiled in, for the people who draw\n"
      "and check them.\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// Ids of the compiled resources of type GIF, ascending.
std::vector<int> ResourceIds()
{
    std::vector<int> ids;
    // Qt resource folder compiled into the binary; only plain files are listed.
    const QStringList names = QDir(QStringLiteral(":/GIF")).entryList(QDir::Files);
    for (const QString& name : names) {
        bool ok = false;
        const int id = name.section(QLatin1Char('.'), 0, 0).toInt(&ok);
        // Only names that rebuild exactly as "<id>.gif" count: "12.gif" gives 12, but "012.gif"
        // rebuilds as "12.gif" and "12.png" fails the match, so both are skipped.
        if (ok && name == QStringLiteral("%1.gif").arg(id))
            ids.push_back(id);
    }
    // Numeric order, so 9 comes before 10 whatever order the folder listing gave.
    std::sort(ids.begin(), ids.end());
    return ids;
}

int List(const qfpy::platform::ResourceStore& store)
{
    for (const int id : ResourceIds()) {
        const auto bytes = store.Resource(kType, id);
        // A missing resource or one DecodeGif rejects prints "unreadable" for that id; the listing
        // goes on and still exits 0.
        const auto gif = bytes ? qfpy::table::DecodeGif(*bytes) : std::nullopt;
        if (gif)
            std::printf("%d %s %dx%d %zu\n", id, kType, gif->width, gif->height, gif->frames.size());
        else
            std::printf("%d %s unreadable\n", id, kType);
    }
    return kExitOk;
}

int Export(const qfpy::platform::ResourceStore& store, const std::string& folder)
{
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(QString::fromStdString(folder))) {
        std::fprintf(stderr, "qfpy-assets: cannot create %s\n", folder.c_str());
        return kExitFailed;
    }
    for (const int id : ResourceIds()) {
        const std::string path = folder + "/" + std::to_string(id) + ".gif";
        // Stops at the first file that cannot be written and returns 1; the files already written
        // stay in the folder.
        if (!qfpy::table::SaveResourceFile(store, id, kType, path)) {
            std::fprintf(stderr, "qfpy-assets: cannot write %s\n", path.c_str());
            return kExitFailed;
        }
    }
    return kExitOk;
}

QImage ToImage(const qfpy::ui::Bitmap& bitmap)
{
    QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32);
    // Copies one row at a time into each scan line, reading argb row by row from offset y*width,
    // so the bitmap must hold at least width*height values.
    for (int y = 0; y < bitmap.height; ++y)
        std::copy_n(bitmap.argb.begin() + static_cast<std::ptrdiff_t>(y) * bitmap.width, bitmap.width,
            reinterpret_cast<QRgb*>(image.scanLine(y)));
    return image;
}

// Records every picture the control is given, with the time it was given.
class PictureRecorder final : public qfpy::ui::Observer {
public:
    PictureRecorder(qfpy::platform::Platform& platform, qfpy::ui::Control& control)
        : m_platform(platform)
        , m_control(control)
    {
    }
    void FormChanged(qfpy::ui::Form&) override { }
    void ControlAdded(qfpy::ui::Control&) override { }
    // Called for every control change in the form; only changes to the watched control whose
    // picture differs from the last one seen are recorded, so a redraw that keeps the same picture
    // adds no frame.
    void ControlChanged(qfpy::ui::Control& control) override
    {
        if (&control != &m_control || control.GetPicture() == m_last)
            return;
        m_last = control.GetPicture();
        // A picture without a bitmap still becomes m_last, so a following bitmap is recorded even
        // if it equals the one shown before the empty picture.
        if (m_last.GetBitmap())
            shown.push_back({m_platform.NowMs(), m_last.GetBitmap()});
    }
    void StackingChanged(qfpy::ui::Form&, qfpy::ui::Control*) override { }
    void FocusChanged(qfpy::ui::Form&) override { }

    struct Shown {
        // Platform clock time when the picture was set; in Frames this is the step platform's
        // virtual clock.
        std::int64_t atMs;
        std::shared_ptr<const qfpy::ui::Bitmap> bitmap;
    };
    std::vector<Shown> shown;

private:
    qfpy::platform::Platform& m_platform;
    qfpy::ui::Control& m_control;
    qfpy::ui::Picture m_last;
};

int Frames(const qfpy::platform::ResourceStore& store, const std::string& file, const std::string& folder)
{
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file; the stream state is checked after decoding, and any failure other than
    // reaching the end counts as a read error.
    const qfpy::platform::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto decoded = qfpy::table::DecodeGif(bytes);
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "qfpy-assets: cannot read %s\n", file.c_str());
        return kExitFailed;
    }
    if (!decoded) {
        std::fprintf(stderr, "qfpy-assets: %s is not a GIF that can be loaded\n", file.c_str());
        return kExitFailed;
    }
    if (!QDir().mkpath(QString::fromStdString(folder))) {
        std::fprintf(stderr, "qfpy-assets: cannot create %s\n", folder.c_str());
        return kExitFailed;
    }

    // With the virtual clock, the animation's timers run back to back and NowMs follows their due
    // times, so the recorded times are the animation's own delays and not wall time.
    qfpy::assets::StepPlatform platform(store);
    qfpy::ui::Form form("qfpy-assets");
    auto& control = form.Add<qfpy::ui::AnimatedPicture>("player");
    form.Show();
    // Attached before the file is loaded, so the first picture the control is given is recorded
    // too.
    PictureRecorder recorder(platform, control);
    form.SetObserver(&recorder);
    qfpy::table::ucAniGIF player(platform, control);
    player.SetStretch(qfpy::table::ucAniGIF::kSizeToImage); // frames at the image's own size
    // The last frame's time, taken before the control forgets its frames when it ends.
    const int lastFrameMs = std::max(decoded->frames.back().delayMs, player.MinFrameDelay());
    if (!player.LoadAnimatedGIF_Array(bytes)) {
        std::fprintf(stderr, "qfpy-assets: %s is not a GIF that can be loaded\n", file.c_str());
        return kExitFailed;
    }
    // When the limit stops playback, only a warning is printed; the frames recorded so far are
    // still written and the exit stays 0.
    if (!platform.RunUntilIdle(kTickLimit))
        std::fprintf(stderr, "qfpy-assets: %s still playing after %d frames; stopped\n", file.c_str(), kTickLimit);
    // Detached before teardown: player and recorder are destroyed before the form, so later
    // changes to the control no longer reach the recorder.
    form.SetObserver(nullptr);

    const auto& shown = recorder.shown;
    for (std::size_t n = 0; n < shown.size(); ++n) {
        const std::string path = folder + "/frame_" + std::to_string(n) + ".png";
        if (!ToImage(*shown[n].bitmap).save(QString::fromStdString(path), "PNG")) {
            std::fprintf(stderr, "qfpy-assets: cannot write %s\n", path.c_str());
            return kExitFailed;
        }
        // Each frame stays until the next one arrives, and the last uses lastFrameMs: times 0, 100
        // and 250 with lastFrameMs 80 print 100, 150 and 80.
        const std::int64_t stays = n + 1 < shown.size() ? shown[n + 1].atMs - shown[n].atMs : lastFrameMs;
        std::printf("%zu %lld\n", n, static_cast<long long>(stays));
    }
    return kExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    // Created first, before any Qt resource or image is used.
    QCoreApplication app(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Help goes to stdout with exit 0 only as the single argument; any other unmatched command
    // line prints the usage to stderr and returns 2.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    qfpy::platform::QtResourceStore store;
    if (args.size() == 1 && args[0] == "list")
        return List(store);
    if (args.size() == 2 && args[0] == "export")
        return Export(store, args[1]);
    if (args.size() == 3 && args[0] == "frames")
        return Frames(store, args[1], args[2]);
    return Usage();
}
