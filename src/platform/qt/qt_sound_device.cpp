/*
 * Plays one WAV sound at a time through a QAudioSink in pull mode. LoadWav parses the file into a
 * shared WavSound and hands it to PcmSource. PcmSource's readData copies whole frames to the sink
 * and wraps to the start when looped. Play, Stop and Rewind start or halt the sink around that
 * source. The sink is rebuilt only when the sample format changes. LoadWav, Play, Stop, Rewind and
 * SetAttenuation fail until Open finds an output device. A one-shot sound that runs out leaves the
 * sink idle, and a queued call then stops it.
 */
#include "platform/qt/qt_sound_device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include <QFile>
#include <QMediaDevices>

namespace qfpy::platform {
namespace {

// -10000 hundredths of a dB is -100 dB; SetAttenuation treats it as full silence and rejects
// anything lower.
constexpr int kSilenceHundredthsOfDb = -10000;

} // namespace

PcmSource::PcmSource(QObject* parent)
    : QIODevice(parent)
{
}

void PcmSource::SetSound(std::shared_ptr<const WavSound> sound)
{
    m_sound = std::move(sound);
    m_position = 0;
}

bool PcmSource::Finished() const
{
    return !m_sound || (!m_looped && m_position >= m_sound->samples.size());
}

qint64 PcmSource::bytesAvailable() const
{
    if (!m_sound || m_sound->samples.empty())
        return QIODevice::bytesAvailable();
    // A looped sound never ends, so it reports a large fixed count rather than a real remainder.
    if (m_looped)
        return std::numeric_limits<qint32>::max() + QIODevice::bytesAvailable();
    // min guards a position past the end, which would underflow the unsigned subtraction; e.g.
    // 1000 bytes at position 400 gives 600 plus the base class's own buffer.
    return static_cast<qint64>(m_sound->samples.size() - std::min(m_position, m_sound->samples.size()))
        + QIODevice::bytesAvailable();
}

qint64 PcmSource::readData(char* data, qint64 maxSize)
{
    if (!m_sound || maxSize <= 0)
        return 0;
    const Bytes& samples = m_sound->samples;
    const std::size_t frame = static_cast<std::size_t>(m_sound->BytesPerFrame());
    // Whole frames only, so a wrap never splits a sample.
    std::size_t want = static_cast<std::size_t>(maxSize);
    // With 16-bit stereo the frames are 4 bytes: a request of 4098 becomes 4096, and a request
    // smaller than one frame yields 0.
    want -= want % frame;
    std::size_t written = 0;
    // Without the empty check, a looped empty sound would reset to 0 for ever.
    while (written < want && !samples.empty()) {
        if (m_position >= samples.size()) {
            if (!m_looped)
                break;
            m_position = 0;
        }
        const std::size_t n = std::min(want - written, samples.size() - m_position);
        std::memcpy(data + written, samples.data() + m_position, n);
        written += n;
        m_position += n;
    }
    return static_cast<qint64>(written);
}

qint64 PcmSource::writeData(const char*, qint64)
{
    // The sink only reads; -1 reports every write as an error.
    return -1;
}

QtSoundDevice::QtSoundDevice(QObject* parent)
    : QObject(parent)
    , m_source(this)
{
}

QtSoundDevice::~QtSoundDevice()
{
    HaltSink();
    // Members are destroyed in reverse order, so m_source, declared later, would otherwise go
    // first.
    m_sink.reset(); // before m_source, which it reads from
}

SoundStatus QtSoundDevice::Open()
{
    m_device = QMediaDevices::defaultAudioOutput();
    if (m_device.isNull()) {
        m_open = false;
        // The player hears nothing: one plain sentence says why (the sound server's own
        // warnings are dropped, see sound_server_messages.h).
        if (!m_saidSoundIsOff) {
            m_saidSoundIsOff = true;
            std::fputs(kSoundIsOff, stderr);
            std::fflush(stderr);
        }
        return Failed("no audio output device");
    }
    m_open = true;
    return SoundStatus::Ok;
}

SoundStatus QtSoundDevice::LoadWav(const std::string& path)
{
    if (!m_open)
        return Failed("the sound device is not open");
    // The sink is stopped and the old sound dropped first, so a failed load leaves no sound and
    // Play reports that none is loaded.
    HaltSink();
    m_sound.reset();
    m_source.SetSound(nullptr);

    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return Failed("cannot open " + path + ": " + file.errorString().toStdString());
    if (file.size() > kMaxWavBytes)
        return Failed(path + " is too large");
    // Reading one byte more than the limit catches a file that grew after the size check.
    const QByteArray bytes = file.read(kMaxWavBytes + 1);
    if (bytes.size() > kMaxWavBytes)
        return Failed(path + " is too large");
    std::string error;
    auto sound = ParseWav(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())),
        error);
    if (!sound)
        return Failed(path + ": " + error);

    QAudioFormat format;
    format.setSampleRate(sound->sampleRate);
    format.setChannelCount(sound->channels);
    // Only 8-bit data is unsigned; every other depth is handed to the sink as Int16.
    format.setSampleFormat(sound->bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    // A matching format keeps the existing sink, with its volume and connection.
    if (!m_sink || format != m_format) {
        m_sink = std::make_unique<QAudioSink>(m_device, format);
        m_format = format;
        m_sink->setVolume(m_volume);
        connect(m_sink.get(), &QAudioSink::stateChanged, this, &QtSoundDevice::OnSinkStateChanged);
    }
    m_sound = std::make_shared<const WavSound>(std::move(*sound));
    m_source.SetSound(m_sound);
    return SoundStatus::Ok;
}

SoundStatus QtSoundDevice::Play(bool looped)
{
    if (!m_open)
        return Failed("the sound device is not open");
    if (!m_sound || !m_sink)
        return Failed("no sound loaded");
    HaltSink();
    m_source.SetLooped(looped);
    if (m_source.Finished())
        m_source.Rewind(); // a sound played to its end starts again from the beginning
    if (!m_source.isOpen())
        m_source.open(QIODevice::ReadOnly | QIODevice::Unbuffered); // Rewind() must take effect at once
    m_sink->start(&m_source);
    // With no usable device start() gives up at once, without a signal.
    if (m_sink->error() != QAudio::NoError) {
        const QAudio::Error error = m_sink->error();
        m_sink->stop();
        return Failed("audio output error " + std::to_string(static_cast<int>(error)));
    }
    return SoundStatus::Ok;
}

SoundStatus QtSoundDevice::Stop()
{
    if (!m_open)
        return Failed("the sound device is not open");
    HaltSink();
    return SoundStatus::Ok;
}

SoundStatus QtSoundDevice::Rewind()
{
    if (!m_open)
        return Failed("the sound device is not open");
    if (!m_sound)
        return Failed("no sound loaded");
    // It restarts only if it was playing, so rewinding a stopped sound just moves the position.
    const bool playing = IsPlaying();
    if (playing)
        HaltSink();
    m_source.Rewind();
    if (playing && m_sink) {
        m_sink->start(&m_source);
        if (m_sink->error() != QAudio::NoError)
            return Failed("audio output error after rewind");
    }
    return SoundStatus::Ok;
}

SoundStatus QtSoundDevice::SetAttenuation(int hundredthsOfDb)
{
    if (!m_open)
        return Failed("the sound device is not open");
    if (hundredthsOfDb > 0 || hundredthsOfDb < kSilenceHundredthsOfDb)
        return Failed("attenuation " + std::to_string(hundredthsOfDb) + " out of range");
    // convertVolume turns decibels into linear amplitude, e.g. -600 hundredths is -6 dB, about
    // 0.5; -10000 becomes exactly 0.
    m_volume = hundredthsOfDb <= kSilenceHundredthsOfDb
        ? 0.0
        : QAudio::convertVolume(hundredthsOfDb / 100.0, QAudio::DecibelVolumeScale, QAudio::LinearVolumeScale);
    if (m_sink)
        m_sink->setVolume(m_volume);
    return SoundStatus::Ok;
}

bool QtSoundDevice::IsPlaying() const
{
    if (!m_sink)
        return false;
    const QAudio::State state = m_sink->state();
    // Idle with data left means the sink is only starved for the moment, not done.
    return state == QAudio::ActiveState || (state == QAudio::IdleState && !m_source.Finished());
}

SoundStatus QtSoundDevice::Failed(std::string why)
{
    m_lastError = std::move(why);
    return SoundStatus::Failed;
}

void QtSoundDevice::HaltSink()
{
    if (m_sink && m_sink->state() != QAudio::StoppedState)
        m_sink->stop();
}

void QtSoundDevice::OnSinkStateChanged(QAudio::State state)
{
    // A sound played once ends by starving the sink: let the device go (later, not inside the
    // sink's own signal).
    if (state != QAudio::IdleState || !m_source.Finished())
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The state is checked again because a Play or LoadWav between the signal and this
            // call may have restarted or replaced the sound.
            if (m_sink && m_sink->state() == QAudio::IdleState && m_source.Finished())
                HaltSink();
        },
        Qt::QueuedConnection);
}

} // namespace qfpy::platform
