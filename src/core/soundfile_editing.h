#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <utility>
#include <vector>

class MoodEngine;
class MoodStore;

// What the mood editor's soundfile page reads and changes: the soundfiles
// folder's rows, each mood's soundfile list, the settings each folder file
// has (or gets) in each mood, and the playing mood's soundfile sounds while
// the edited mood plays or the all-moods switch is on.
//
// Entry names from a mood are only ever matched against the folder's rows
// (ignoring case), never joined into a path. The mapping of the edited mood's
// entries to rows and to sound numbers is kept here so the page and the sound
// agree on it. Main thread only.
class SoundfileEditing : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 32;
    static constexpr int kSettings = 12;
    // Settings 0..11: min pause, max pause, volume (muted: + 101), pan
    // (-100..100), min play, max play, fade time, play/fade/pause mode, 8..11
    // carried unchanged.
    using Settings = std::array<int, kSettings>;
    enum class Mode { Toggle, Add, Remove };

    SoundfileEditing(MoodEngine& engine, MoodStore& moods, QObject* parent = nullptr);

    // ---- The soundfiles folder's rows (the last scan).
    int rowCount() const;
    // Column 0 the name as entries name it, 1 seconds ("5.0"), 2 "Mono" or
    // "Stereo", 3 bits; empty outside the table.
    QString rowText(int row, int column) const;
    bool rowFileExists(int row) const;

    // ---- Mood lists.
    QString list(int mood) const;
    // Entries a reader uses: at most 32, none for the no-file list.
    int entryCount(int mood) const;
    bool changeAll() const;
    void setChangeAll(bool all);
    bool isPlaying(int mood) const;
    // The page's changes reach the sounds: mood plays or the switch is on.
    bool live(int mood) const;

    // The row last highlighted for mood, -1 for none.
    int currentRow(int mood) const;
    void setCurrentRow(int mood, int row);

    // ---- The mapping of mood's entries (rebuilt by map, kept by toggle).
    void map(int mood);
    int mappedMood() const { return m_mood; }
    // Entry e's row, -999 for none; its sound number, -1 for none.
    int soundfileRow(int e) const;
    int soundObjIndex(int e) const;
    int selectedCount() const { return m_selected; }
    // The first entry whose row is row, -1 when the file is not listed.
    int entryOfRow(int row) const;
    // Some entry's file is not in the folder.
    bool hasMissing() const { return m_selected < m_entries; }

    // Adds the folder file of row to mood's list (with its remembered
    // settings) or takes it out, as mode says. A full list makes room: the
    // first entry whose file is missing leaves, else entry 0. While the
    // change is live the sound of a leaving entry stops at once and a new
    // entry's sound is opened (silent; startLive starts it). With the switch
    // on every mood gets mood's list. Answers whether the file is listed now.
    bool toggle(int mood, int row, Mode mode = Mode::Toggle);
    // Sound i takes settings and, while the playing mood has its soundfiles
    // on and play is not paused, starts at its volume and pan; else stops.
    void startLive(int i, const Settings& settings);
    // Sound i takes setting index's value and applies it: volume and mode
    // to its volume, pan to its pan; times are drawn at the next period.
    void applyLive(int i, int index, int value);

    // ---- Settings.
    static Settings defaults(double seconds);
    static QString encode(const Settings& settings);
    static Settings decode(const QString& characters);
    // Rebuilds the remembered settings of every mood and row.
    void rememberSettings();
    // Entry e's settings (e >= 0), or row's remembered ones for mood; false
    // when there are none to read.
    bool settingsOf(int mood, int e, int row, Settings& out) const;
    // Writes settings into mood's entry e and the remembered cell of its row;
    // with the switch on every mood gets mood's list and remembered cells.
    void storeSettings(int mood, int e, const Settings& settings);

    // ---- Folder and list commands (asked first by the page).
    // Removes the first entry named name from every mood's list.
    void removeSoundfileRefs(const QString& name);
    // Removes from every mood the names of mood's list that no folder file
    // has; writes the mood file.
    void removeMissing(int mood);
    // Empties mood's list (every mood's with the switch on), silences the
    // playing sounds where that changed them; writes the mood file.
    void clear(int mood);
    // Deletes the files of rows (inside the soundfiles folder only; a link
    // itself, never its target). A file deleted leaves mood's list (its
    // sound stops) and every mood; one that could not be deleted keeps its
    // references. Then the folder is scanned again and the mood file
    // written. Answers the names of the files that stayed.
    QStringList deleteRows(int mood, std::vector<int> rows);
    // Scans the soundfiles folder again (the playing sounds are rebuilt and
    // soundfilesRescanned follows from the engine).
    void rescan();

    // ---- Undo.
    // The lists a change of mood's entries writes, with their moods: mood's
    // own, or every mood's with the switch on.
    std::vector<std::pair<int, QString>> lists(int mood) const;
    // Puts lists back (each into its mood); the playing mood's sounds are
    // set up again when its list changed. Answers the lists as they were.
    std::vector<std::pair<int, QString>> restoreLists(const std::vector<std::pair<int, QString>>& lists);
    // Takes back a change that turned each mood's list from its text in
    // before into its text in after (none there: it wrote nothing), and only
    // what it wrote: in the list as it is now, entries it added leave,
    // entries it took out come back at their place unless listed again, and
    // entries whose settings it changed get those back. What changed since
    // stays (references a delete or a clear took out). A list not changed
    // since gets its text before back exactly. Answers the lists as they were.
    std::vector<std::pair<int, QString>> undoLists(const std::vector<std::pair<int, QString>>& before,
        const std::vector<std::pair<int, QString>>& after);

    // ---- Soundfile sound motion (columns 24..26) of mood, or every mood
    // with the switch on; while live the pans are applied again.
    void setMotion(int mood, int column, double value);

Q_SIGNALS:
    // Mood's soundfile list changed (the main list's cell and the status
    // line follow through the store).
    void listChanged(int mood);

private:
    void setList(int mood, const QString& list);
    void copyToAllMoods(int mood);
    void dropSound(int h);
    bool appendSound(int row, const QString& entry);
    void rebuildPlayingSounds(int mood);

    MoodEngine& m_engine;
    MoodStore& m_moods;
    int m_mood = -1;
    int m_entries = 0;
    int m_selected = 0;
    std::array<int, kMaxEntries> m_row {};
    std::array<int, kMaxEntries> m_object {};
};
