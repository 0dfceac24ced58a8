/*
 * Reads and writes the four format rows directly in RecordingSettings and holds no copy of them.
 * Each setter first corrects its row, then hands it to keep, which emits choicesChanged only when
 * the stored value differs.
 */
#include "recording/recording_choices.h"

#include "recording/recording_formats.h"
#include "state/kept_settings.h"

#include <algorithm>

int RecordingChoices::fileType() const
{
    return RecordingSettings::AudioFiletypeIndex;
}

int RecordingChoices::compressor() const
{
    return RecordingSettings::AudioCompressorIndex;
}

int RecordingChoices::sampleRate() const
{
    return RecordingSettings::AudioSampleRateIndex;
}

int RecordingChoices::sampleSize() const
{
    return RecordingSettings::AudioBitsizeIndex;
}

void RecordingChoices::keep(int& kept, int value)
{
    if (kept == value)
        return;
    kept = value;
    Q_EMIT choicesChanged();
}

void RecordingChoices::setFileType(int row)
{
    if (!MovieRecord::filetypeAvailable(row))
        row = MovieRecord::kWaveFiletypeRow;
    keep(RecordingSettings::AudioFiletypeIndex, row);
    // Must follow the line above, as the check reads the stored type: after a change to Ogg
    // Vorbis, IMA 4:1 falls back to row 0. One call can therefore emit choicesChanged twice.
    setCompressor(RecordingSettings::AudioCompressorIndex);
}

void RecordingChoices::setCompressor(int row)
{
    if (!MovieRecord::compressorAvailable(row, RecordingSettings::AudioFiletypeIndex))
        row = 0;
    keep(RecordingSettings::AudioCompressorIndex, row);
}

void RecordingChoices::setSampleRate(int row)
{
    keep(RecordingSettings::AudioSampleRateIndex, std::clamp(row, 0, MovieRecord::kSampleRateRows - 1));
}

void RecordingChoices::setSampleSize(int index)
{
    keep(RecordingSettings::AudioBitsizeIndex, std::clamp(index, 0, 1));
}
