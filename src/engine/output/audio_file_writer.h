#pragma once

#include <QString>

#include <sndfile.h>

// Writes interleaved float stereo frames to a 16-bit stereo WAV file.
// Main thread only.
class AudioFileWriter {
public:
    AudioFileWriter() = default;
    ~AudioFileWriter() { close(); }
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // False, with the reason in error(), when the file cannot be created.
    bool open(const QString& path, int sampleRate);
    bool write(const float* interleaved, int frames);
    void close();
    QString error() const { return m_error; }

private:
    SNDFILE* m_file = nullptr;
    QString m_error;
};
