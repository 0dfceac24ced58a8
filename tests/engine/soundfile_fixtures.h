#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include <sndfile.h>

// Tiny soundfiles written by the tests themselves.
namespace SoundfileFixtures {

// Writes frames of sample(frame, channel) to path. format is a libsndfile
// major and subtype, e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16. True on success.
inline bool write(const QString& path, int format, int rate, int channels, long long frames,
    const std::function<float(long long, int)>& sample)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<float> block(4096 * static_cast<size_t>(channels));
    for (long long at = 0; at < frames;) {
        const long long n = std::min<long long>(4096, frames - at);
        for (long long i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                block[static_cast<size_t>(i * channels + c)] = sample(at + i, c);
        sf_writef_float(file, block.data(), n);
        at += n;
    }
    sf_close(file);
    return true;
}

// A sine of `hz` at amplitude on every channel.
inline std::function<float(long long, int)> sine(double hz, int rate, float amplitude)
{
    return [=](long long frame, int) {
        return amplitude
            * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(frame) / rate));
    };
}

// Deterministic wide-band material: a few unrelated sines per channel, so a
// shift by even one frame shows.
inline float texture(long long frame, int channel)
{
    const double t = static_cast<double>(frame);
    return static_cast<float>(0.3 * std::sin(t * 0.0123 + channel)
        + 0.2 * std::sin(t * 0.1711 + 2.0 * channel) + 0.15 * std::sin(t * 0.7777)
        + 0.1 * std::sin(t * 0.000731));
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace SoundfileFixtures
