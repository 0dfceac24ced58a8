#pragma once

#include "core/mood_texts.h"
#include "services/array2d.h"

#include <QFlags>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <memory>
#include <vector>

class EngineEvents;
class MoodEngine;
class MoodModelHooks;
class MoodTableOwner;
class StateEvents;

// What a command on the mood table changed, enough to take it back.
struct MoodChange {
    int before = -1; // the mood current before; -1: nothing changed
    int after = -1;
};

// The owner of the mood table: the moods, the themes, the current mood and
// theme, with a signal for each kind of change, and the commands that change
// them. The table's data structure stays in the mood model (Mood, Globals),
// whose operations stay pure; above the model this object is its one writer
// (the editing objects of the core write through it) and the one announcer
// of its changes: its signals are private (QPrivateSignal), so no other
// object can emit them. The model's events (MoodModelHooks) and the
// engine's events about the playing mood come in through it. Signals fire
// after the change, whichever layer made it (a mood timer's change of mood
// is announced like a user's). Nothing here asks the user: the windows and
// menus ask first and show what a command answers.
// Main thread only.
class MoodStore : public QObject {
    Q_OBJECT
public:
    // What a change gave other numbers (rowsRenumbered): the moods' own
    // numbers, the rows of a theme's moods, the themes, the scales, the note
    // patterns.
    enum class Numbered : unsigned {
        Moods = 1,
        ThemeRows = 2,
        Themes = 4,
        Scales = 8,
        NotePatterns = 16,
    };
    Q_DECLARE_FLAGS(NumberedKinds, Numbered)
    static constexpr NumberedKinds everyKind()
    {
        return { Numbered::Moods, Numbered::ThemeRows, Numbered::Themes, Numbered::Scales, Numbered::NotePatterns };
    }

    // state: another mood file replaces every number (rowsRenumbered).
    MoodStore(MoodEngine& engine, EngineEvents& events, StateEvents& state, QObject* parent = nullptr);
    ~MoodStore() override;

    // The model's events as this store's signals; the core installs them
    // (Mood::setHooks) while it lives.
    MoodModelHooks& modelHooks();
    // The table's owner below the core (model/mood_table.h): what the mood
    // file's reader and import, the preferences' reader and the engine hand
    // over is written here; the core installs it (Mood::setTableOwner) while
    // it lives.
    MoodTableOwner& tableOwner();

    int count() const;
    QString name(int mood) const; // empty outside the table
    int currentMood() const;
    int currentTheme() const;

    // Makes mood current and plays it unless paused, as choosing it in the
    // main window does (its row becomes the current row). A mood outside the
    // table changes nothing. Needs the running engine.
    MoodChange setCurrentMood(int mood);
    // Changes to the mood one step (+1 next, -1 previous) away in play
    // order mode: 1 the shown theme's list order with wrap-around, -1 the
    // mood timer's order (which switches the timer off when it finds none).
    // A user's change: at once, without a fade. Needs the running engine.
    void stepMood(int step, int mode);
    // ---- The library commands; each asker asks first (moodAdded for each
    // mood they add).
    // The mood New Mood copies (the highlighted row's, else the playing
    // one), -1 when there is none to copy.
    int newMoodSource() const;
    // Adds a copy of newMoodSource() named "New Mood" at the highlighted row
    // and writes the mood file. False when nothing was added.
    bool newMood();
    // Asks for the "Create a Mood" sheet (moodCreationAsked, whose listener
    // shows it over the front window and returns when it has closed) and
    // writes the mood file when the sheet made a mood.
    void createMood();
    // What the sheet's Create does: a mood generated from the attributes
    // (model/mood_generator.h), named name, added at the main list's
    // highlighted row (first in the shown theme without one). An empty name
    // adds nothing (false).
    bool addGeneratedMood(const QString& name, int speed, int feeling, int impression);
    // Appends the built-in moods that later versions brought and the table
    // lacks; gives how many (moodsReplaced when any).
    int checkForNewMoods();
    // Every mood becomes a built-in one again on the default mood file
    // (model/mood_library.h); moodsReplaced and moodsReset follow.
    void resetAll();
    // The inverse of a command's change: the mood current before it. An
    // undo entry keeps the change and takes it back with this; the same
    // change reversed ({after, before}) redoes it.
    void undo(const MoodChange& change);

    // The themes: their count, names and the moods each lists, in list order.
    int themeCount() const;
    QString themeName(int theme) const; // empty outside the table
    QList<int> themeMoods(int theme) const; // empty outside the table
    // The row of mood in the shown theme's list, -1 when it is not in it.
    int rowInShownTheme(int mood) const;
    // Asks the moods list to highlight mood's row (moodHighlightRequested);
    // the play is not touched. A mood outside the table changes nothing.
    void highlightMood(int mood);
    // The moods list's highlighted row (-1 for none), which the library
    // commands start from (Clone a Mood copies its mood, a new mood goes in
    // at it) and the mood editor follows. The list reports each change of
    // its selection (highlightedRowChanged).
    int highlightedRow() const;
    void setHighlightedRow(int row);
    // The playing mood's row in the shown theme's list, as the moods list
    // marks it; -1 when the playing mood is not in it.
    int currentRow() const;
    // Finds the playing mood's row in the shown theme again, after the
    // moods list was refilled.
    void refreshCurrentRow();
    // A mood's play time under the mood timer, in seconds (0 outside the
    // table), and its soundfile list as stored (empty outside the table).
    int playTime(int mood) const;
    QString soundfileList(int mood) const;
    // How many moods are marked for the mood timer.
    int markedCount() const;

    // What the windows show of the moods: the now-playing display's two
    // lines (mood and key, instruments, sleep; next mood, soundfiles
    // playing, wake), and a row's instruments, soundfiles and the shown
    // theme's Schedule column (empty outside the table).
    std::array<QString, 3> nowPlayingLine1(const MoodTexts::SleepWakeTimes& times) const;
    std::array<QString, 3> nowPlayingLine2(const MoodTexts::SleepWakeTimes& times) const;
    QString instrumentsText(int mood) const;
    QString soundfilesText(int mood) const;
    QStringList scheduleColumn(const QDateTime& now) const;

    // The mood file commands as moodfile/mood_file_commands.h describes
    // them; their questions and file choosers are shown on window (the
    // asking interface's opaque handle).
    void newMoodFile(const void* window);
    void openMoodFile(const void* window);
    void addMoodFiles(const void* window);
    void saveAllMoods(const void* window);
    // The moods of these rows of the shown theme's list.
    void saveSelectedMoods(const std::vector<int>& rows, const void* window);
    // Shows theme in the moods list (the play is not touched); the row of
    // the playing mood follows. A theme outside the table changes nothing.
    void showTheme(int theme);
    // Plays the mood one step (+1 next, -1 previous) away in the shown
    // theme's list, wrapping, whatever the mood timer's play order; in an
    // empty theme the mood timer goes off and the mood plays on. Gives the
    // change (none when the playing mood stays).
    MoodChange stepMood(int step);

    // ---- What the moods and themes lists change.
    // A name as the lists keep it: every control character (line breaks,
    // tabs) becomes a blank, so a name never breaks a line of the mood file.
    static QString cleanName(const QString& name);
    // Renames mood (the text cleaned as above; empty and duplicate names
    // are kept). A mood outside the table changes nothing.
    void renameMood(int mood, const QString& name);
    // Renames a user theme; "All Moods" (theme 0) keeps its name.
    void renameTheme(int theme, const QString& name);
    // The mood timer's play time of mood, limited to 0..7200 seconds; the
    // timer's total follows the playing mood's time.
    void setPlayTime(int mood, int seconds);
    // Whether mood is on the mood timer's list.
    bool timerMarked(int mood) const;
    // Puts mood on the mood timer's list or takes it off, then puts the
    // shown theme's marked moods first and writes the mood file at once.
    // Nothing happens when the mark is already as asked.
    void setTimerMark(int mood, bool marked);
    // The mood timer's list begins with the shown theme's marked moods, in
    // the theme's order; the others follow.
    void sortTimerList();
    // Whether theme lists mood.
    bool themeHolds(int theme, int mood) const;
    // Stores theme's moods in this order, which must hold exactly the moods
    // the theme holds (false and nothing changed otherwise); "All Moods"
    // too, whose order is its own: the moods keep their numbers, so the
    // other themes list the same moods. The mood file is marked for the
    // deferred save. recordedBy: the history that records the change, or
    // nullptr (rowsRenumbered).
    bool setThemeOrder(int theme, const QList<int>& moods, const QObject* recordedBy);
    // Puts the themes in this order: order[k] is the theme that becomes
    // theme k. "All Moods" stays first (order[0] must be 0) and the shown
    // theme keeps being shown under its new number. Anything but such a
    // reordering of every theme is refused (false). The mood file is marked
    // for the deferred save. recordedBy as for setThemeOrder.
    bool reorderThemes(const QList<int>& order, const QObject* recordedBy);

    // ---- Theme commands.
    // Inserts an empty theme named "New Theme <n>" (n: the number of themes
    // before it) right after the shown theme, shows it and writes the mood
    // file at once. Gives the new theme's number.
    int addTheme();
    // Deletes these themes, then shows the theme that followed the lowest of
    // them (the one before, when they were the last ones) and writes the
    // mood file at once. "All Moods", a theme outside the table or no theme
    // at all: nothing changes (false).
    bool deleteThemes(const QList<int>& themes);
    // Appends mood to theme unless the theme lists it already; never to
    // "All Moods" and never a mood outside the table. True when appended.
    // Writes nothing.
    bool addToTheme(int mood, int theme);
    // Appends the moods to theme (as addToTheme; a number that names no
    // mood any more is passed over), shows the theme again and marks the
    // mood file for the deferred save. Gives the moods appended.
    QList<int> pasteMoods(const QList<int>& moods, int theme);

    // Writes the mood file now.
    void saveMoodFile();
    // Dropped files: soundfiles are copied into the soundfiles folder and
    // mood files merged, as one batch (moodfile/mood_file_commands.h).
    void importDroppedFiles(const QList<QUrl>& files);
    // Chosen files or folders, taken in the same way.
    void importFiles(const QStringList& paths);
    // Makes the mood file at path the current one (a file that is no mood
    // file only beeps).
    void switchMoodFile(const QString& path);

    // ---- Taking moods away.
    // Takes these moods out of a user theme; its other moods keep their
    // order. A theme left empty gives way to fallbackTheme, which is shown
    // instead. Marks the mood file for the deferred save. Gives how many
    // moods left the theme (0: nothing changed).
    int removeFromTheme(const QList<int>& moods, int theme, int fallbackTheme);
    // Deletes these moods from the mood file: from every theme, the mood
    // timer's list and the schedule, with every per-mood table (values,
    // names, soundfiles, the editor's soundfile settings) moved down so the
    // moods left keep their own. A surviving playing mood plays on under its
    // new number; a deleted one gives way to the mood that took its row in
    // the shown user theme (the one before it from the last row), else to
    // the same in "All Moods". Writes the mood file. Refused (false): no
    // mood, a number outside the table, or every mood.
    bool deleteMoods(const QList<int>& moods);
    // Where a mood number stands after these moods were deleted; -1 for a
    // deleted mood or a number outside the table before.
    static int numberAfterDeleting(int mood, const QList<int>& deleted, int countBefore);
    // ---- Writing the rows, for the core's editing objects (MoodEditing,
    // SoundfileEditing, PlayerState). Outside the table nothing is written.
    // Cell column of mood's row. A change of an instrument's program
    // announces moodChanged (and nowPlayingChanged while mood plays), a
    // change of the playing mood's key nowPlayingChanged; the other cells
    // are read at the next note or tick and are not announced.
    void setValue(int mood, int column, double value);
    // The scales or the note patterns (table) have new numbers: every
    // mood's scale (three patterns), and its session copy, that holds a
    // number 0..n-1 (n = newOfOld's size) takes newOfOld of it, so the moods
    // follow them; then rowsRenumbered(table, recordedBy).
    void renumberShared(Numbered table, const std::vector<int>& newOfOld, const QObject* recordedBy);
    // Mood's soundfile list as stored (the list text, entries joined by the
    // file separator); moodChanged, and nowPlayingChanged while mood plays.
    // False when it was so already.
    bool setSoundfileList(int mood, const QString& list);
    // The mood editor's remembered settings (12 characters) of folder row
    // for mood; the table of every mood and row at once (moods by rows).
    void setRememberedSettings(int mood, int row, const QString& characters);
    void setRememberedSettingsTable(const Array2D<QString>& table);
    // The soundfile page's highlighted row for mood (-1 for none).
    void setSoundfileRow(int mood, int row);

    // Gives these moods back their values as the mood file had them when it
    // was loaded (original false), or those of the built-in mood of the same
    // name (original true; moods of other names stay as they are). Moods the
    // shown theme no longer lists are passed over. Writes the mood file.
    // moodChanged for each mood restored, then moodsReplaced.
    void restoreMoods(const QList<int>& moods, bool original);

Q_SIGNALS:
    // Mood became current (also when it is made current again).
    void currentMoodChanged(int mood, QPrivateSignal);
    // The values or the soundfiles of one mood changed: its row's cells
    // (and the editor, when it shows the mood) read it anew.
    void moodChanged(int mood, QPrivateSignal);
    // What the now-playing lines show of the playing mood changed without
    // a change of mood (its key wandered, its soundfiles were set up again).
    void nowPlayingChanged(QPrivateSignal);
    // A mood was added at index mood (the end of the table).
    void moodAdded(int mood, QPrivateSignal);
    // The themes were set up again and theme is shown; the whole table may
    // have changed (a reset, another mood file), so views read it anew.
    void themeShown(int theme, QPrivateSignal);
    // Another theme is shown in the moods list (showTheme).
    void shownThemeChanged(int theme, QPrivateSignal);
    // A theme's name changed.
    void themeRenamed(int theme, QPrivateSignal);
    // A mood's play time changed (its row's Timer cell, the timer's total).
    void playTimeChanged(int mood, QPrivateSignal);
    // The mood timer's list changed (marks, or its order).
    void timerMarksChanged(QPrivateSignal);
    // The order of theme's moods changed.
    void themeOrderChanged(int theme, QPrivateSignal);
    // The themes were put in another order; theme is the one shown now.
    void themesReordered(int theme, QPrivateSignal);
    // These moods (numbers as they were) were deleted; every number above
    // them moved down (numberAfterDeleting). Sent before the lists refill.
    void moodsDeleted(const QList<int>& deleted, int countBefore, QPrivateSignal);
    // What an undo entry may name by its number has another number now
    // (what): moods deleted or another mood file; a theme's rows by a new
    // mood put in, a cut, a move out of the theme, a drag or a sort; themes
    // added, deleted or reordered; scales or note patterns put in, deleted,
    // dragged or sorted. recordedBy is the history that records the change
    // and so keeps its own entries in step; nullptr when none does (the
    // change cannot be undone). Every other history whose entries name such
    // numbers drops them. Sent once per change, after it (a deletion after
    // moodsDeleted).
    void rowsRenumbered(MoodStore::NumberedKinds what, const QObject* recordedBy, QPrivateSignal);
    // A window (highlightMood) or a library command (a mood added or
    // restored) chose mood: the moods list highlights its row when the shown
    // theme lists it.
    void moodHighlightRequested(int mood, QPrivateSignal);
    // The moods list reported a change of its selection (setHighlightedRow),
    // even when the row stays.
    void highlightedRowChanged(int row, QPrivateSignal);
    // What was asked could not be done (a file that is no mood file, a name
    // in use, ...): the alert sound.
    void alert(QPrivateSignal);
    // The moods changed behind the mood editor's back (restored, checked
    // for new ones, reset): an open editor sets itself up again.
    void moodsReplaced(QPrivateSignal);
    // The built-in moods replaced every mood on the default mood file:
    // nothing done before can be undone.
    void moodsReset(QPrivateSignal);
    // A mood is to be made in the "Create a Mood" sheet, modal within the
    // front window: a listener connected directly shows it and returns when
    // it has closed; the sheet adds its mood (addGeneratedMood).
    void moodCreationAsked(QPrivateSignal);

private:
    class ModelEvents;
    class TableWrites;

    void announceAdded(int countBefore);
    // The row and the now-playing line show mood's instruments and soundfiles.
    void announceRowChanged(int mood);

    MoodEngine& m_engine;
    std::unique_ptr<ModelEvents> m_modelEvents;
    std::unique_ptr<TableWrites> m_tableWrites;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MoodStore::NumberedKinds)
