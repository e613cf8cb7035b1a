// The sound device: the pull-mode source that feeds the audio sink, and the answers on a
// machine without an audio device.
#include "platform/qt/qt_sound_device.h"

#include <cmath>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/qt/sound_server_messages.h"
#include "wait_for.h"

namespace qfpy::platform {
namespace {

// Tests the Qt sound device from three sides. PcmSource hands a loaded WavSound out in whole
// frames, once or looped. QtSoundDevice is tested on a machine without audio output, under a
// pulseaudio daemon with a null sink, and against a server that is not there. The message filter
// drops the audio library's connection warnings. Tests that need a particular sound server run
// this binary again as a child, filtered to one disabled test, and judge it by its exit code and
// output. Stereo16, ReadAll and ToneWav build the sounds and drain the sources.
std::shared_ptr<const WavSound> Stereo16(std::size_t frames)
{
    auto sound = std::make_shared<WavSound>();
    sound->channels = 2;
    sound->sampleRate = 8000;
    sound->bitsPerSample = 16;
    // The sample bytes count 0, 1, 2 and so on, wrapping at 256, so any skipped or repeated byte
    // changes the output; 4 bytes make one frame of two 16-bit channels.
    for (std::size_t i = 0; i < frames * 4; ++i)
        sound->samples.push_back(static_cast<std::uint8_t>(i));
    return sound;
}

QByteArray ReadAll(PcmSource& source, qint64 chunk, int maxReads)
{
    QByteArray all;
    // Stops at the first empty read, which PcmSource returns at the end of a sound played once, or
    // after maxReads reads, which bounds a looped source.
    for (int i = 0; i < maxReads; ++i) {
        const QByteArray got = source.read(chunk);
        if (got.isEmpty())
            break;
        all += got;
    }
    return all;
}

using testing::WaitFor;

// A mono 16-bit tone of `ms` milliseconds at 8000 frames per second.
QByteArray ToneWav(int ms)
{
    // 8000 frames per second make 8 frames per millisecond, so 250 ms gives 2000 frames of 2 bytes
    // each.
    const int frames = 8 * ms;
    QByteArray data;
    for (int i = 0; i < frames; ++i) {
        // A sine of amplitude 12000 with a period of 8000/440 frames, stored low byte first.
        const auto v = static_cast<std::int16_t>(12000 * std::sin(i * 2 * M_PI * 440 / 8000));
        data.append(static_cast<char>(v & 0xFF)).append(static_cast<char>((v >> 8) & 0xFF));
    }
    // Writes a 32-bit header field, low byte first.
    auto u32 = [](std::uint32_t v) {
        QByteArray b;
        for (int i = 0; i < 4; ++i)
            b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
        return b;
    };
    // The RIFF size counts the 36 header bytes after it plus the data: for 250 ms that is 36 +
    // 4000 = 4036.
    return "RIFF" + u32(36 + data.size()) + "WAVE" + "fmt " + u32(16)
        + QByteArray::fromHex("01000100401f0000803e00000200"
                              "1000")
        + "data" + u32(data.size()) + data;
}

TEST(PcmSource, PlaysOnceOrWrapsInWholeFrames)
{
    const auto sound = Stereo16(5); // 20 bytes
    const QByteArray once(reinterpret_cast<const char*>(sound->samples.data()), 20);

    PcmSource source;
    source.SetSound(sound);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    // Reads of 7 bytes hand out one 4-byte frame at a time: a frame is never split.
    EXPECT_EQ(ReadAll(source, 7, 100), once);
    EXPECT_TRUE(source.Finished());
    EXPECT_EQ(source.read(64).size(), 0);

    // Rewind returns to the first frame, and looping means the source never finishes.
    source.Rewind();
    source.SetLooped(true);
    EXPECT_FALSE(source.Finished());
    // 48 bytes wrap the 20-byte sound twice and add the first 8 bytes of a third pass.
    EXPECT_EQ(source.read(48), once + once + once.left(8));
    EXPECT_EQ(source.read(3).size(), 0); // less than a frame
    // The next read goes on at byte 8, where the last pass stopped, and 12 bytes reach the end of
    // the sound exactly.
    EXPECT_EQ(source.read(12), once.mid(8, 12));
}

TEST(QtSoundDevice, WithoutAnAudioDeviceEveryCallFailsQuickly)
{
    // Runs only where Qt reports no default audio output.
    if (!QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "this machine has an audio device";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wav = dir.filePath(QStringLiteral("tick.wav"));
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file written to disk, so that LoadWav is given a real path.
    file.write(QByteArray::fromHex("52494646"
                                   "28000000"
                                   "57415645"
                                   "666d7420"
                                   "10000000"
                                   "0100"
                                   "0100"
                                   "401f0000"
                                   "803e0000"
                                   "0200"
                                   "1000"
                                   "64617461"
                                   "04000000"
                                   "00010002"));
    file.close();

    QtSoundDevice device;
    QElapsedTimer clock;
    // All the calls are timed together and must take under 2 seconds in all, so no failing call
    // may wait long for a device.
    clock.start();
    EXPECT_EQ(device.Open(), SoundStatus::Failed);
    // A failed Open leaves a message in LastError.
    EXPECT_FALSE(device.LastError().empty());
    EXPECT_EQ(device.LoadWav(wav.toStdString()), SoundStatus::Failed);
    EXPECT_EQ(device.Play(true), SoundStatus::Failed);
    EXPECT_EQ(device.Stop(), SoundStatus::Failed);
    EXPECT_EQ(device.Rewind(), SoundStatus::Failed);
    EXPECT_EQ(device.SetAttenuation(-500), SoundStatus::Failed);
    EXPECT_LT(clock.elapsed(), 2000);
}

// Runs in a child process of QtSoundDevice.PlaysThroughAPulseAudioNullSink, which gives it a
// sound server: the audio back end of this process is fixed at its first use.
TEST(QtSoundDeviceOnADevice, DISABLED_PlaysOnceLoopsStopsAndRefusesBadFiles)
{
    constexpr int kToneMs = 250;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string tone = dir.filePath(QStringLiteral("tone.wav")).toStdString();
    const std::string bad = dir.filePath(QStringLiteral("bad.wav")).toStdString();
    QFile toneFile(QString::fromStdString(tone));
    ASSERT_TRUE(toneFile.open(QIODevice::WriteOnly));
    toneFile.write(ToneWav(kToneMs));
    toneFile.close();
    QFile badFile(QString::fromStdString(bad));
    ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
    badFile.write(ToneWav(kToneMs).left(60)); // cut inside the data
    badFile.close();

    QtSoundDevice device;
    // Needs the sound server that the parent test names through PULSE_SERVER.
    ASSERT_EQ(device.Open(), SoundStatus::Ok) << device.LastError();
    EXPECT_EQ(device.Play(false), SoundStatus::Failed); // nothing loaded yet
    EXPECT_EQ(device.LoadWav(bad), SoundStatus::Failed);
    // The error for the cut file names reading past the end.
    EXPECT_NE(device.LastError().find("past the end"), std::string::npos) << device.LastError();
    ASSERT_EQ(device.LoadWav(tone), SoundStatus::Ok) << device.LastError();
    EXPECT_EQ(device.SetAttenuation(-600), SoundStatus::Ok);
    // An attenuation of 1 is refused while -600 is accepted.
    EXPECT_EQ(device.SetAttenuation(1), SoundStatus::Failed);

    // Once: the whole sound plays, then the channel is free.
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(device.Play(false), SoundStatus::Ok) << device.LastError();
    EXPECT_TRUE(device.IsPlaying());
    // Waits up to 5 seconds for the single play of 250 ms to end.
    ASSERT_TRUE(WaitFor([&] { return !device.IsPlaying(); }, 5000));
    // At least 200 ms must have passed, which is 50 ms less than the tone to leave room for
    // timing.
    EXPECT_GE(clock.elapsed(), kToneMs - 50);

    // Looped: still going after several lengths of the sound, until stopped.
    ASSERT_EQ(device.Play(true), SoundStatus::Ok) << device.LastError();
    // A condition that never holds turns WaitFor into a 750 ms wait, three lengths of the tone,
    // with events handled.
    WaitFor([] { return false; }, 3 * kToneMs);
    EXPECT_TRUE(device.IsPlaying());
    EXPECT_EQ(device.Stop(), SoundStatus::Ok);
    EXPECT_FALSE(device.IsPlaying());
    // After Stop, Rewind and a new single play still work, and Stop ends that play.
    EXPECT_EQ(device.Rewind(), SoundStatus::Ok);
    EXPECT_EQ(device.Play(false), SoundStatus::Ok);
    EXPECT_EQ(device.Stop(), SoundStatus::Ok);
}

TEST(QtSoundDevice, PlaysThroughAPulseAudioNullSink)
{
    // Skipped where no pulseaudio program is found on PATH.
    const QString pulse = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (pulse.isEmpty())
        GTEST_SKIP() << "no pulseaudio on this machine";
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A fresh runtime folder gives the daemon its own socket at pulse/native inside it.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess daemon;
    daemon.setProcessEnvironment(environment);
    daemon.setStandardOutputFile(QProcess::nullDevice());
    daemon.setStandardErrorFile(QProcess::nullDevice());
    // -n skips the default configuration script, so only the native protocol socket and a null
    // sink are loaded. --daemonize=no keeps the daemon a child of QProcess so it can be
    // terminated. An exit idle time of -1 keeps it running while no client is connected.
    daemon.start(pulse,
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
            QStringLiteral("--load=module-native-protocol-unix"),
            QStringLiteral("--load=module-null-sink sink_name=nullsink")});
    ASSERT_TRUE(daemon.waitForStarted());
    const QString socket = runtime.filePath(QStringLiteral("pulse/native"));
    // The socket file appearing is taken as the daemon being ready; the wait allows up to 10
    // seconds.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(socket); }, 10000));

    QProcess child;
    // The child's audio back end is fixed at its first use, so the server must be named in its
    // environment before it starts.
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=QtSoundDeviceOnADevice.*")});
    // The summary line proves that the disabled test actually ran and passed, rather than a filter
    // matching nothing.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();

    // terminate asks the daemon to end; the wait lets it exit before the runtime folder is
    // removed.
    daemon.terminate();
    daemon.waitForFinished(5000);
}

// Run in child processes of QtSoundDevice.WithoutASoundServerSaysOnceThatSoundIsOff, whose
// environment names a sound server that is not there.
TEST(QtSoundDeviceWithoutAServer, DISABLED_OpensTwiceWithTheWarningsDropped)
{
    // The filter is installed before the device first tries to connect; two Opens show that the
    // kSoundIsOff sentence is written only once.
    DropSoundServerConnectionWarnings();
    QtSoundDevice device;
    EXPECT_EQ(device.Open(), SoundStatus::Failed);
    EXPECT_EQ(device.Open(), SoundStatus::Failed);
}

TEST(QtSoundDeviceWithoutAServer, DISABLED_OpensOnceWithTheWarningsKept)
{
    QtSoundDevice device;
    EXPECT_EQ(device.Open(), SoundStatus::Failed);
}

TEST(QtSoundDevice, WithoutASoundServerSaysOnceThatSoundIsOff)
{
    // The socket path named inside this empty folder does not exist, so every connect attempt
    // fails.
    QTemporaryDir nowhere;
    ASSERT_TRUE(nowhere.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + nowhere.filePath(QStringLiteral("native")));
    // Runs one disabled test in a child with that environment and returns its standard error,
    // where Qt's messages go; a failing child shows its standard output.
    const auto errorsOf = [&](const char* test) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=QtSoundDeviceWithoutAServer.") + QLatin1String(test)});
        EXPECT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        return QString::fromLocal8Bit(child.readAllStandardError());
    };
    // The sentence the device writes when there is no sound.
    const QString sentence = QString::fromLatin1(QtSoundDevice::kSoundIsOff);

    // Left alone, the audio library warns about the missing server; this is what is dropped.
    const QString kept = errorsOf("DISABLED_OpensOnceWithTheWarningsKept");
    // Without the filter the audio library's own warnings appear alongside the sentence.
    EXPECT_TRUE(kept.contains(QStringLiteral("PulseAudioService: "))) << kept.toStdString();
    EXPECT_EQ(kept.count(sentence), 1) << kept.toStdString();

    // With the client's filter: the one sentence, however often the device is opened, and
    // nothing else.
    const QString dropped = errorsOf("DISABLED_OpensTwiceWithTheWarningsDropped");
    // With the filter, standard error must equal the sentence exactly, even after two Opens.
    EXPECT_EQ(dropped, sentence) << dropped.toStdString();
}

TEST(SoundServerMessages, DropsOnlyTheConnectionWarningsAndPassesTheRestOnUnchanged)
{
    struct Seen {
        QtMsgType type;
        QString category;
        QString message;
    };
    static std::vector<Seen> seen; // a message handler is a plain function: no capture
    seen.clear();
    // DropSoundServerConnectionWarnings is installed after this recorder, so the recorder sees
    // only what the filter lets through.
    const QtMessageHandler original
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
              seen.push_back({type, QString::fromLatin1(context.category ? context.category : ""), message});
          });
    DropSoundServerConnectionWarnings();

    struct Case {
        QtMsgType type;
        const char* message;
        bool dropped;
    };
    // Only a warning whose text is exactly one of the first two texts is dropped; a longer text, a
    // missing prefix or another message type passes.
    const Case cases[] = {
        {QtWarningMsg, "PulseAudioService: pa_context_connect() failed", true},
        {QtWarningMsg, "PulseAudioService: Connection failure: Connection refused", true},
        // Other trouble of the sound server, and everything else, still shows.
        {QtWarningMsg, "PulseAudioService: failed to get sink info", false},
        {QtWarningMsg, "PulseAudioService: Context terminated.", false},
        {QtWarningMsg, "PulseAudioService: pa_context_connect() failed twice", false},
        {QtWarningMsg, "pa_context_connect() failed", false},
        {QtCriticalMsg, "PulseAudioService: pa_context_connect() failed", false},
        {QtInfoMsg, "PulseAudioService: Connection failure: Connection refused", false},
        {QtWarningMsg, "QWidget::repaint: Recursive repaint detected", false},
    };
    // Messages go through a named category so the recorder can check that the category comes
    // through the filter unchanged.
    const QLoggingCategory category("qfpy.test");
    for (const Case& c : cases) {
        switch (c.type) {
        case QtWarningMsg:
            qCWarning(category, "%s", c.message);
            break;
        case QtCriticalMsg:
            qCCritical(category, "%s", c.message);
            break;
        default:
            qCInfo(category, "%s", c.message);
            break;
        }
    }
    // Restores the handler that was there before, replacing the filter and with it the recorder.
    qInstallMessageHandler(original);

    std::vector<const Case*> passed;
    for (const Case& c : cases)
        if (!c.dropped)
            passed.push_back(&c);
    // The recorded messages must be exactly the cases that are not dropped, in order, with type,
    // text and category kept.
    ASSERT_EQ(seen.size(), passed.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].type, passed[i]->type) << passed[i]->message;
        EXPECT_EQ(seen[i].message, QString::fromLatin1(passed[i]->message));
        EXPECT_EQ(seen[i].category, QStringLiteral("qfpy.test")) << passed[i]->message;
    }
}

} // namespace
} // namespace qfpy::platform
