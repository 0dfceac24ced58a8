#pragma once

#include "state/kept_settings.h"

#include <QString>
#include <QStringList>

// The vocabulary of a digital recording: the compressor, sample-rate and
// file-type tables the recording window lists (the name is the old movie
// export's), the libsndfile format each choice writes, and the naming rule that gives a recording file the
// extension of its method and file type. The chosen rows themselves are
// RecordingSettings's indices, kept by the preferences file.
// Main thread only.
class MoodEngine;

namespace MovieRecord {

inline constexpr int kCompressorRows = RecordingSettings::kCompressorRows;
inline constexpr int kSampleRateRows = RecordingSettings::kSampleRateRows;
// Rows 0..6 are the old table (row 0 writes the capture as it is, a WAV
// file); 7..9 are added here for the lossless and lossy types libsndfile
// writes. MP4, M4V and AVI (rows 2, 3, 5) have no writer on this system.
inline constexpr int kFiletypeRows = RecordingSettings::kFiletypeRows;
inline constexpr int kWaveFiletypeRow = 6;
inline constexpr int kFirstRunCompressor = 0;
inline constexpr int kFirstRunSampleRate = 5;
inline constexpr int kFirstRunBitsize = 1;
inline constexpr int kFirstRunFiletype = 0;

// The window's lists: filled anew by each call, so a second fill gives the
// same rows.
inline QStringList AudioCompressorCodes;
inline QStringList AudioCompressorLabels;
inline QStringList AudioSampleRates;
inline QStringList AudioFiletypeCodes;
inline QStringList AudioFiletypeLabels;
inline QStringList AudioFiletypeExt;
void InitCompressorStrings();
void InitSampleRates();
void InitFiletypeStrings();

// The rate a sample-rate row stands for, in hertz (" 8.000" gives 8000);
// 0 for a row outside the table.
int sampleRateOf(int row);

// True when this system can write the file type at all.
bool filetypeAvailable(int row);
// True when the compressor can be chosen with the file type: it has an
// encoder here and the file type takes it. File types with a codec of their
// own (Ogg Vorbis, MP3) take only "None", which then means their codec.
bool compressorAvailable(int compressorRow, int filetypeRow);

// Which sample sizes the compressor takes with the file type: 0 neither
// applies (the codec fixes its own sample format), 1 only 8 bits, 2 only 16
// bits, 3 both.
int SoundSampleSizes(int compressorRow, int filetypeRow);
// The same for the chosen rows.
int SoundSampleSizes();

// libsndfile's format (container and sample format) for the choice, or 0
// when the combination cannot be written at that rate. bitsizeIndex 0 is
// 8 bits, 1 is 16 bits; it counts only where SoundSampleSizes says so.
int sndfileFormat(int filetypeRow, int compressorRow, int bitsizeIndex, int sampleRate);
// The format of the chosen rows (after clampIndices), 0 when none.
int chosenSndfileFormat();
int chosenSampleRate();

// Puts stored rows that a damaged preferences file or another system left
// out of range, or on a row without an encoder here, back to usable ones:
// the first-run rows, and the WAV row for a file type this system cannot
// write. A compressor the file type refuses goes back to "None".
void clampIndices();

// The naming rule: name (a file name or a whole path) without the last
// extension of its file name, plus ".mid" for recording method 0, or the
// chosen file type's extension for method 1; "" for any other method. The
// first form takes the engine's chosen recording method.
QString GetFilenameWithExt(const MoodEngine& engine, const QString& name);
QString GetFilenameWithExt(const QString& name, int method);
// The save dialog's name filters for a recording by the method: the files
// the recording will be ("MIDI Files (*.mid)", "WAVE Files (*.wav)", ...)
// first, then "All Files (*)".
QStringList SaveDialogFilters(int method);

// A path beside target that no file holds yet, marked: "Night (incomplete).wav",
// then "Night (incomplete 2).wav" and so on.
QString freeNameBeside(const QString& target, const QString& mark);

} // namespace MovieRecord
