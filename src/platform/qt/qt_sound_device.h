#pragma once

#include <memory>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QObject>

#include "platform/platform.h"
#include "platform/wav.h"

namespace qfpy::platform {

// Feeds a QAudioSink from a PCM buffer, once or wrapping around for ever. Its position is the
// next byte handed to the sink, always on a frame boundary.
class PcmSource final : public QIODevice {
    Q_OBJECT

public:
    explicit PcmSource(QObject* parent = nullptr);

    void SetSound(std::shared_ptr<const WavSound> sound);
    void SetLooped(bool looped) { m_looped = looped; }
    void Rewind() { m_position = 0; }
    bool Finished() const;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    std::shared_ptr<const WavSound> m_sound;
    std::size_t m_position = 0;
    bool m_looped = false;
};

// The one playback channel, on QAudioSink in pull mode. With no audio device Open() fails at
// once, says kSoundIsOff on stderr (the first time only), and every later call fails.
class QtSoundDevice final : public QObject, public SoundDevice {
    Q_OBJECT

public:
    static constexpr qint64 kMaxWavBytes = 64 * 1024 * 1024;
    static constexpr char kSoundIsOff[] = "qfpy: no sound device found; sound is off.\n";

    explicit QtSoundDevice(QObject* parent = nullptr);
    ~QtSoundDevice() override;

    SoundStatus Open() override;
    SoundStatus LoadWav(const std::string& path) override;
    SoundStatus Play(bool looped) override;
    SoundStatus Stop() override;
    SoundStatus Rewind() override;
    SoundStatus SetAttenuation(int hundredthsOfDb) override;

    // Why the last call failed, for logs and tests.
    const std::string& LastError() const { return m_lastError; }
    bool IsPlaying() const;

private:
    SoundStatus Failed(std::string why);
    void HaltSink();
    void OnSinkStateChanged(QAudio::State state);

    bool m_open = false;
    bool m_saidSoundIsOff = false; // the sentence of a failed Open() is said once
    QAudioDevice m_device;
    std::shared_ptr<const WavSound> m_sound;
    QAudioFormat m_format;
    std::unique_ptr<QAudioSink> m_sink; // for m_format; made again when the format changes
    PcmSource m_source;
    qreal m_volume = 1.0; // linear amplitude
    std::string m_lastError;
};

} // namespace qfpy::platform
