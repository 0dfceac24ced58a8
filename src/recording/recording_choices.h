#pragma once

#include <QObject>

// The digital recording's format choices, rows of the recording window's
// lists (kept where the preferences file keeps them, RecordingSettings).
// Each setter limits its value to what this system can write and announces
// only a real change by choicesChanged. Main thread only.
class RecordingChoices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int fileType() const;
    int compressor() const;
    int sampleRate() const;
    // 0 8 bits, 1 16 bits.
    int sampleSize() const;

    // A file type this system cannot write becomes WAV; the compressor goes
    // back to "None" when the new type refuses it.
    void setFileType(int row);
    // A compressor the file type refuses becomes "None".
    void setCompressor(int row);
    // Limited to the rate rows.
    void setSampleRate(int row);
    // Limited to 0..1.
    void setSampleSize(int index);

Q_SIGNALS:
    void choicesChanged();

private:
    // Stores value in kept and announces a change.
    void keep(int& kept, int value);
};
