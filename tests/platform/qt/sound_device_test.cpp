// The sound device: the pull-mode source that feeds the audio sink, and the answers on a
// machine without an audio device.
#include "platform/qt/qt_sound_device.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qfpy::platform {
namespace {

std::shared_ptr<const WavSound> Stereo16(std::size_t frames)
{
    auto sound = std::make_shared<WavSound>();
    sound->channels = 2;
    sound->sampleRate = 8000;
    sound->bitsPerSample = 16;
    for (std::size_t i = 0; i < frames * 4; ++i)
        sound->samples.push_back(static_cast<std::uint8_t>(i));
    return sound;
}

QByteArray ReadAll(PcmSource& source, qint64 chunk, int maxReads)
{
    QByteArray all;
    for (int i = 0; i < maxReads; ++i) {
        const QByteArray got = source.read(chunk);
        if (got.isEmpty())
            break;
        all += got;
    }
    return all;
}

TEST(PcmSource, PlaysOnceOrWrapsInWholeFrames)
{
    const auto sound = Stereo16(5);  // 20 bytes
    const QByteArray once(reinterpret_cast<const char*>(sound->samples.data()), 20);

    PcmSource source;
    source.SetSound(sound);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    // Reads of 7 bytes hand out one 4-byte frame at a time: a frame is never split.
    EXPECT_EQ(ReadAll(source, 7, 100), once);
    EXPECT_TRUE(source.Finished());
    EXPECT_EQ(source.read(64).size(), 0);

    source.Rewind();
    source.SetLooped(true);
    EXPECT_FALSE(source.Finished());
    EXPECT_EQ(source.read(48), once + once + once.left(8));
    EXPECT_EQ(source.read(3).size(), 0);  // less than a frame
    EXPECT_EQ(source.read(12), once.mid(8, 12));
}

TEST(QtSoundDevice, WithoutAnAudioDeviceEveryCallFailsQuickly)
{
    if (!QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "this machine has an audio device";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wav = dir.filePath(QStringLiteral("tick.wav"));
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromHex("52494646" "28000000" "57415645" "666d7420" "10000000"
                                   "0100" "0100" "401f0000" "803e0000" "0200" "1000"
                                   "64617461" "04000000" "00010002"));
    file.close();

    QtSoundDevice device;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(device.Open(), SoundStatus::Failed);
    EXPECT_FALSE(device.LastError().empty());
    EXPECT_EQ(device.LoadWav(wav.toStdString()), SoundStatus::Failed);
    EXPECT_EQ(device.Play(true), SoundStatus::Failed);
    EXPECT_EQ(device.Stop(), SoundStatus::Failed);
    EXPECT_EQ(device.Rewind(), SoundStatus::Failed);
    EXPECT_EQ(device.SetAttenuation(-500), SoundStatus::Failed);
    EXPECT_LT(clock.elapsed(), 2000);
}

}  // namespace
}  // namespace qfpy::platform
