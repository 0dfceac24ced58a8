/*
 * Holds one libsndfile handle, non-null only between a successful open() and the next close(),
 * which write() checks before passing frames on.
 */
#include "engine/output/audio_file_writer.h"

#include <QFile>

bool AudioFileWriter::open(const QString& path, int sampleRate)
{
    close();
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    m_file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!m_file) {
        // With no handle to ask, a null argument fetches the library's error for the failed open.
        m_error = QString::fromUtf8(sf_strerror(nullptr));
        return false;
    }
    // Floats beyond full scale are clipped, not wrapped.
    sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool AudioFileWriter::write(const float* interleaved, int frames)
{
    if (!m_file)
        return false;
    // Counts frames, not floats: 512 frames read 1024 floats. A short write returns false.
    return sf_writef_float(m_file, interleaved, frames) == frames;
}

void AudioFileWriter::close()
{
    if (m_file) {
        sf_close(m_file);
        m_file = nullptr;
    }
}
