// qfpy-art OUTDIR: draws the table's picture set and writes OUTDIR/<id>.gif for every picture,
// the same pictures at twice the size as OUTDIR/2x/<id>.gif, and OUTDIR/art.qrc listing them for
// the resource compiler: ":/GIF/<id>.gif", and ":/GIF2X/<id>.gif2x" for the 2x variant.
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include "art.h"
#include "gif_writer.h"

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

} // namespace

int main(int argc, char** argv)
{
    // Painting and fonts only: no display is needed, and no runtime folder of the user's.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime; // mode 0700, removed at the end
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qfpy-art OUTDIR\n");
        return 2;
    }
    if (QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFile)) < 0) {
        std::fprintf(stderr, "qfpy-art: cannot load %s (package fonts-wqy-microhei)\n", kFontFile);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.filePath(QStringLiteral("2x")))) {
        std::fprintf(stderr, "qfpy-art: cannot create %s\n", argv[1]);
        return 1;
    }

    QString qrc;
    QTextStream qrcText(&qrc);
    qrcText << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n";
    for (const int scale : {1, 2}) {
        qfpy::art::SetScale(scale);
        qfpy::art::PictureSet set;
        qfpy::art::AddCards(set);
        qfpy::art::AddButtons(set);
        qfpy::art::AddBubbles(set);
        qfpy::art::AddSpeakBoxes(set);
        qfpy::art::AddPortraits(set);
        qfpy::art::AddScenery(set);
        qfpy::art::AddAnimations(set);
        qfpy::art::AddAssistButtons(set);

        qrcText << (scale == 1 ? "  <qresource prefix=\"/GIF\">\n" : "  <qresource prefix=\"/GIF2X\">\n");
        for (const auto& picture : set) {
            const QString name = QStringLiteral("%1.gif").arg(picture.id);
            const QString file = scale == 1 ? name : QStringLiteral("2x/") + name;
            QString error;
            if (!qfpy::art::WriteGif(picture, scale, out.filePath(file), &error)) {
                std::fprintf(stderr, "qfpy-art: %s\n", qPrintable(error));
                return 1;
            }
            if (scale == 1)
                qrcText << "    <file>" << name << "</file>\n";
            else
                qrcText << "    <file alias=\"" << picture.id << ".gif2x\">" << file << "</file>\n";
        }
        qrcText << "  </qresource>\n";
    }
    qrcText << "</RCC>\n";
    qrcText.flush();

    // Rewritten only when it changes, so the resource compiler does not run for nothing.
    QFile qrcFile(out.filePath(QStringLiteral("art.qrc")));
    const QByteArray bytes = qrc.toUtf8();
    if (!qrcFile.open(QIODevice::ReadOnly) || qrcFile.readAll() != bytes) {
        qrcFile.close();
        if (!qrcFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || qrcFile.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "qfpy-art: cannot write art.qrc\n");
            return 1;
        }
    }
    return 0;
}
