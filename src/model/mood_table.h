#pragma once

#include "services/array2d.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The mood table as one value, and the one way below the core to change the
// installed table. The loaders (the mood file's reader and import, the
// preferences' reader) build the table they read as a TableValues and hand
// it over; the engine hands over what it changes (the playing mood, a
// level). Both go to the table's owner (MoodTableOwner), which the core's
// MoodStore is while it lives: so every write of the table below the
// windows passes through MoodStore. Main thread only.
namespace Mood {

// Every part of the mood table, named as the model names them (Mood::Set,
// Mood::ThemeRef, ...; model/mood.h and model/mood_lists.h say what each
// holds).
struct TableValues {
    int NumMoods = 0;
    Array2D<double> Set;
    Array2D<double> SetTemp;
    QStringList Name;
    QStringList NameTemp;
    int Num = 0;
    QStringList SoundFileList;
    QStringList SaveSoundFileList;
    Array2D<QString> SoundfileSettings;
    std::vector<int> CurrentSoundfileRow;
    Array2D<int> ThemeRef;
    QStringList ThemeName;
    int NumThemes = 0;
    int ThemeNum = 0;
    std::vector<int> UserMoodNums;
    int NumUserMoods = 0;
    int UserMoodIndex = 0;
    int currentMoodRow = -1;
    int HighlightedRow = -1;
};

// A copy of the installed table, which a loader starts from: what a file
// does not hold keeps its value.
TableValues tableValues();
// Makes table the installed one. Only the table's owner calls it (the
// default owner below, or MoodStore).
void installTable(TableValues table);
// For the model's own operations on the installed table: change runs on it
// as a value, which is installed again afterwards, also when change throws.
void changeInstalled(const std::function<void(TableValues&)>& change);

// ---- The model's operations on a table value (the same ones the
// installed table's operations in mood.h, mood_library.h and themes.h run).
// n rows, keeping the rows that stay (ReDimSettings).
void resizeTable(TableValues& table, int n);
// Row m takes the built-in mood MoodSetup loaded last: values, name and
// soundfile list (CopyPlusSoundfiles). Raises OutOfBoundsException for a row
// outside the table.
void copyBuiltinRow(TableValues& table, int m);
// Row m becomes built-in mood m mod 37: values, name and soundfile list (Setup).
void setupRow(TableValues& table, int m);
// n built-in moods with the built-in themes; the playing mood stays where it
// can (InitMoods without the scales and note patterns).
void builtinTable(TableValues& table, int n);
// The built-in themes for the table's moods, "All Moods" shown (InitThemes).
void builtinThemes(TableValues& table);
// Appends the built-in moods of later versions that the table lacks by
// name, each in "All Moods"; gives how many (check4newMoods, unannounced).
// The table is sized once, however many moods it holds.
int appendNewBuiltins(TableValues& table);

// The 37 built-in moods as a table's rows take them (Setup's values, name
// and soundfile list), made on the main thread, so that a table can be
// built from them on any thread: with them, setupRow and builtinTable touch
// nothing but the table.
struct BuiltinRows {
    std::vector<std::vector<double>> values;
    QStringList names;
    QStringList soundfileLists;
};
BuiltinRows builtinRows();
void setupRow(TableValues& table, int m, const BuiltinRows& rows);
void builtinTable(TableValues& table, int n, const BuiltinRows& rows);

} // namespace Mood

// The owner of the installed table: what the loaders and the engine hand
// over arrives here. The default writes the model's table (a program part
// tested without a core); the core's MoodStore installs itself while it
// lives, and announces what its commands announce.
class MoodTableOwner {
public:
    virtual ~MoodTableOwner() = default;
    // A table read or merged from a mood file replaces the installed one.
    // The reader announces it afterwards (MoodModelHooks::themesChanged).
    virtual void replaceTable(Mood::TableValues table);
    // Cell column of mood's row (a level, the tempo); outside the table
    // nothing is written.
    virtual void setValue(int mood, int column, double value);
    // The playing mood, with its place in the mood timer's list.
    virtual void setPlayingMood(int mood);
    // The playing mood's row in the shown theme's list (-1 when not in it).
    virtual void setPlayingRow(int row);
    // The mood timer's list (entries are mood + 1) as the preferences hold it.
    virtual void setTimerList(std::vector<int> entries);
};

namespace Mood {
void setTableOwner(MoodTableOwner* owner); // nullptr restores the default
MoodTableOwner& tableOwner();
} // namespace Mood
