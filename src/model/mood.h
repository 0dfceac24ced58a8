#pragma once

#include "model/mood_column.h"
#include "services/array2d.h"
#include "services/global_methods.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The mood model (module Mood): the mood table with its session copies and
// the state of note choice, scales, note patterns, note-time display and
// instrument names. All of it lives here, in one place, grouped in structs
// whose members carry their start-up values (the names the program uses are
// references to them); the operations are declared in the header of the job
// they do (scales.h, note_patterns.h, ...).
// Main thread only.
namespace Mood {

// --- The mood table -------------------------------------------------------
struct MoodTable {
    int NumMoods = 0;
    Array2D<double> Set; // NumMoods rows by 81 columns
    Array2D<double> SetTemp; // session copy, same shape
    QStringList Name;
    QStringList NameTemp;
    int Num = 0; // the playing mood; only MoodSound::SetMood changes it
};
inline MoodTable moodTable;
inline int& NumMoods = moodTable.NumMoods;
inline Array2D<double>& Set = moodTable.Set;
inline Array2D<double>& SetTemp = moodTable.SetTemp;
inline QStringList& Name = moodTable.Name;
inline QStringList& NameTemp = moodTable.NameTemp;
inline int& Num = moodTable.Num;

// The built-in mood loaded last by MoodSetup, with its name and soundfile group.
struct BuiltinLoad {
    std::vector<double> Data;
    QString theName;
    int theSFnum = 0;
    bool Created = false;
    int lastSoundfileGroup = 9;
};
inline BuiltinLoad builtinLoad;
inline std::vector<double>& Data = builtinLoad.Data;
inline QString& theName = builtinLoad.theName;
inline int& theSFnum = builtinLoad.theSFnum;
inline bool& Created = builtinLoad.Created;
inline int& lastSoundfileGroup = builtinLoad.lastSoundfileGroup;

// --- Scales ---------------------------------------------------------------
struct ScaleLibrary {
    QStringList ScaleName;
    QStringList OriginalScaleName;
    // One row per scale; column 0 is the note count, columns 1..37 the notes.
    Array2D<int> ScaleNotes { 0, 38 };
};
inline ScaleLibrary scaleLibrary;
inline QStringList& ScaleName = scaleLibrary.ScaleName;
inline QStringList& OriginalScaleName = scaleLibrary.OriginalScaleName;
inline Array2D<int>& ScaleNotes = scaleLibrary.ScaleNotes;

// --- Note patterns and method names ---------------------------------------
struct PatternLibrary {
    QStringList notePattern;
    QStringList notePatternName;
    QStringList OriginalNotePatternName;
    QStringList noteSelectMethod;
    QStringList noteTimingSelectMethod;
    // The playing mood's parsed pattern steps, one column per instrument.
    Array2D<int> noteStep { 2, 3 };
};
inline PatternLibrary patternLibrary;
inline QStringList& notePattern = patternLibrary.notePattern;
inline QStringList& notePatternName = patternLibrary.notePatternName;
inline QStringList& OriginalNotePatternName = patternLibrary.OriginalNotePatternName;
inline QStringList& noteSelectMethod = patternLibrary.noteSelectMethod;
inline QStringList& noteTimingSelectMethod = patternLibrary.noteTimingSelectMethod;
inline Array2D<int>& noteStep = patternLibrary.noteStep;

// --- Note choice state, per instrument ------------------------------------
struct NoteChoice {
    std::array<int, 3> NoteIndex {};
    std::array<int, 3> StepIndex {};
    std::array<int, 3> RelativeOctave {};
    int NumScaleOctaves = 0;
    double ScaleKeySigma = 0;
};
inline NoteChoice noteChoice;
inline std::array<int, 3>& NoteIndex = noteChoice.NoteIndex;
inline std::array<int, 3>& StepIndex = noteChoice.StepIndex;
inline std::array<int, 3>& RelativeOctave = noteChoice.RelativeOctave;
inline int& NumScaleOctaves = noteChoice.NumScaleOctaves;
inline double& ScaleKeySigma = noteChoice.ScaleKeySigma;

// --- Note-time display, per instrument ------------------------------------
struct NoteTimeDisplay {
    std::array<int, 3> NotePlayPwr {};
    std::array<int, 3> NotePausePwr {};
    std::array<int, 3> NoteTiming {};
    bool useBPM = false;
};
inline NoteTimeDisplay noteTimeDisplay;
inline std::array<int, 3>& NotePlayPwr = noteTimeDisplay.NotePlayPwr;
inline std::array<int, 3>& NotePausePwr = noteTimeDisplay.NotePausePwr;
inline std::array<int, 3>& NoteTiming = noteTimeDisplay.NoteTiming;
inline bool& useBPM = noteTimeDisplay.useBPM;

// --- Instrument names -----------------------------------------------------
struct InstrumentNames {
    QStringList InstrumentGroup;
    QStringList InstrumentName;
};
inline InstrumentNames instrumentNames;
inline QStringList& InstrumentGroup = instrumentNames.InstrumentGroup;
inline QStringList& InstrumentName = instrumentNames.InstrumentName;

// --- Operations on the table ----------------------------------------------

// Gives the table n rows, keeping the contents of existing rows, and sizes the
// per-mood arrays of Globals and MoodSound to match. Leaves NumMoods and the
// themes to the caller.
void ReDimSettings(int n);
void SetMoodCopyData(const QString& name, int group);
// Fills row m from built-in mood m mod 37: values, name and soundfile list.
void Setup(int m);
// Sets row m and its session copy to name and values; ignores a row outside
// the table or more values than a row has.
void Copy(int m, const QString& name, const std::vector<double>& values);
// Adds a mood as a new last row and inserts it into the shown theme and into
// "All Moods". row is the highlighted row of the moods list, -1 for none.
void AddaMood(const QString& name, int row, const std::vector<double>& values, const QString& soundfileList);
// The table becomes n built-in moods; themes, scales and note patterns are set up anew.
void InitMoods(int n);
// The same with the built-in moods handed to the table's owner, as a loader
// hands what it read, so that the table's change is announced; the mood
// timer's list is emptied or kept.
void InstallBuiltinMoods(bool emptyTimerList);

// Instrument i's General MIDI program of mood m, limited to 1..NumInst.
int Midi(int i, int m);
// Midi(i, m) - 1: the index into the instrument names.
int Inst(int i, int m);
// The instrument family 0..15 of 0-based program index k.
int InstGroupNumber(int k);

// A cell of the table, read as the whole number a reader needs (fraction dropped).
int cellInt(int m, int column);

// Every property back to its start-up state. For tests.
void resetModuleState();

// The engine's per-mood soundfile arrays, kept as long as the mood table by
// ReDimSettings. The rest of the engine's state lives in engine/ (MoodEngine).
inline QStringList SoundFileList; // each mood's soundfile list, entries joined by GlobalMethods::FileSeparator
inline int NumSoundfolderFiles = 0;
// For every mood and every file of the soundfiles folder, the 12 setting characters.
inline Array2D<QString> SoundfileSettings;
inline std::vector<int> CurrentSoundfileRow; // -1 for none

void resetPerMoodArrays();

} // namespace Mood

// What the mood model, the library commands and the files tell whoever shows
// the moods, which the model may not include: events named for what
// happened, none for a window. The default does nothing; the core installs
// the program's, which announces them on MoodStore.
class MoodModelHooks {
public:
    virtual ~MoodModelHooks() = default;
    // The themes were set up again (moods added, a reset, another mood file)
    // and theme is shown: the themes and the moods of the shown theme read anew.
    virtual void themesChanged(int theme) { (void)theme; }
    // The values, name or soundfiles of mood changed (restored).
    virtual void moodChanged(int mood) { (void)mood; }
    // Mood::HighlightedRow moved to row of the shown theme's list (-1: none).
    virtual void moodRowHighlighted(int row) { (void)row; }
    // What was asked could not be done (a file that is no mood file, a name
    // in use, ...): the alert sound.
    virtual void alert() { }
};

namespace Mood {
void setHooks(MoodModelHooks* hooks); // nullptr restores the default
MoodModelHooks& hooks();
} // namespace Mood
