// qfpy-art OUTDIR: draws the table's picture set and writes OUTDIR/<id>.gif for every picture,
// and OUTDIR/art.qrc listing them under the prefix /GIF for the resource compiler.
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
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "qfpy-art: cannot create %s\n", argv[1]);
        return 1;
    }

    qfpy::art::PictureSet set;
    qfpy::art::AddCards(set);
    qfpy::art::AddButtons(set);
    qfpy::art::AddBubbles(set);
    qfpy::art::AddSpeakBoxes(set);
    qfpy::art::AddPortraits(set);
    qfpy::art::AddScenery(set);
    qfpy::art::AddAnimations(set);
    qfpy::art::AddAssistButtons(set);

    QString qrc;
    QTextStream qrcText(&qrc);
    qrcText << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/GIF\">\n";
    for (const auto& picture : set) {
        const QString name = QStringLiteral("%1.gif").arg(picture.id);
        QString error;
        if (!qfpy::art::WriteGif(picture, out.filePath(name), &error)) {
            std::fprintf(stderr, "qfpy-art: %s\n", qPrintable(error));
            return 1;
        }
        qrcText << "    <file>" << name << "</file>\n";
    }
    qrcText << "  </qresource>\n</RCC>\n";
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
