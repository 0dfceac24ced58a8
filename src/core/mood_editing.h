#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class MoodEngine;
class MoodStore;

// The cells of a mood's row a control changed, with their values before:
// the editor's undo entry keeps it and takes it back with MoodEditing::undo.
struct MoodCellChange {
    struct Cell {
        int column = -1;
        double before = 0; // the value the cell had before the change
    };
    int mood = -1;
    std::vector<Cell> cells;
    // The soundfile lists the change wrote, each with its mood: the mood's
    // own, or every mood's while the soundfile page changes them all.
    std::vector<std::pair<int, QString>> soundfileLists;
};

// A change of the scales or the note patterns every mood shares, as the
// editor's undo keeps it: a row's name and text before, or the order a
// reorder applied (order[new] = old).
struct SharedTableChange {
    enum class Table { Scales, Patterns };
    Table table = Table::Scales;
    int row = -1; // the row whose texts changed; -1 for a reorder
    QString name; // its name before
    QString text; // its text before: a scale's notes text, a pattern's text
    std::vector<int> order;
};

// What the mood editor reads and changes of a mood's parameter row, and the
// sound engine calls its controls make while the edited mood is the playing
// one. Every write goes to the mood's row as given (no scaling); a value
// read for a control is limited first (a cell of a damaged file can hold
// NaN or anything up to 1e64), so no conversion to a whole number is ever
// undefined. Outside the table reads give 0 and writes do nothing.
// Main thread only.
class MoodEditing : public QObject {
    Q_OBJECT
public:
    MoodEditing(MoodEngine& engine, MoodStore& moods, QObject* parent = nullptr);
    ~MoodEditing() override;

    // Columns of the row, 0..80.
    static constexpr int kColumns = 81;

    bool hasMood(int mood) const;
    bool isPlaying(int mood) const;
    int playingMood() const;
    double value(int mood, int column) const;
    void setValue(int mood, int column, double v);
    // The cell as a whole number: fraction dropped, NaN 0, huge values saturated.
    int whole(int mood, int column) const;
    // The cell limited to low..high, then as whole(); NaN gives low.
    int wholeLimited(int mood, int column, int low, int high) const;

    // The editor is set up and not closed since (it follows the main list's
    // highlight, and code that changes moods behind it sets it up again).
    bool editorOpen() const;
    void setEditorOpen(bool open);
    // What the open editor shows, for the windows that follow it (the piano
    // keyboard): its page (0 instruments, 1 scales, 2 soundfiles), the
    // highlighted row of its scales list and the mood it edits; each -1
    // while the editor is closed (the scale also when none is highlighted).
    // The editor reports each change; each is announced when it changes.
    int editorPage() const;
    void setEditorPage(int page);
    int highlightedScale() const;
    void setHighlightedScale(int scale);
    int editedMood() const;
    void setEditedMood(int mood);

    // The record of mood's columns as they are now, taken before a change.
    MoodCellChange cells(int mood, const std::vector<int>& columns) const;
    // Puts every cell's value before back into its mood and, while that mood
    // plays, applies them to the sound as the controls that changed them
    // do; then cellChanged for each. Answers the change that takes this one
    // back. Cells outside the table are left out.
    MoodCellChange undo(const MoodCellChange& change);

    // ---- Instruments (i = 0..2).
    // Instrument i's program of mood, 1..128.
    int program(int mood, int i) const;
    // Stores program (limited to 1..128) and, while the mood plays, gives
    // the channel the program at once; the mood's row in the lists and the
    // now-playing line follow.
    void setProgram(int mood, int i, int program);
    static QStringList instrumentGroups();
    static QStringList instrumentNames();
    // While mood plays: instrument i's channel volume from its column.
    void applyInstrumentVolume(int mood, int i);
    // While mood plays: the note velocity spread of instrument i.
    void applyVolumeVariation(int mood, int i, double v);
    // While mood plays: the three pans and their sweep phases.
    void applyPans(int mood);
    // While mood plays: the pause and note-length means and spreads.
    void applyPauseSustain(int mood);
    // Stores instrument i's maximum notes v (1..16). When the three together
    // pass 16 the moved instrument gives back the excess, down to 1; what is
    // still over is taken from the others, the last first. While mood plays
    // the note slots are dealt again and the slots added start at once.
    // Answers the count stored for i.
    int setMaxNotes(int mood, int i, int v);

    // ---- Note timing: whole-note value (tenths of a second, or beats per
    // minute while useBPM) and the note and pause exponents -8..9, which the
    // editor shows for the edited mood.
    bool useBPM() const;
    // Switches the unit and converts mood's lengths; the row is not written.
    void setNoteTimeBPM(int mood, bool bpm);
    int noteTiming(int i) const;
    void setNoteTiming(int i, int value);
    int notePlayPwr(int i) const;
    void setNotePlayPwr(int i, int e);
    int notePausePwr(int i) const;
    void setNotePausePwr(int i, int e);
    // The length in ms of exponent e on whole-note value base.
    double noteTime(int e, double base) const;
    // Loads instrument i's whole-note value and exponents from mood's note
    // length and pause (the note exponent search starts at column 75 + i).
    void loadNoteTiming(int mood, int i);

    // ---- Note selection.
    static QStringList noteSelectMethods();
    static QStringList timingMethods();
    static QStringList notePatternNames();
    // Stored code <-> menu row (3 and 4 swap).
    static int noteSelectConvert(int code);
    bool usesPattern(int mood, int i) const;
    bool usesPatternThisPattern(int mood, int i, int pattern) const;
    // While mood plays: note selection starts afresh.
    void restartNoteSelection(int mood);

    // ---- Key, random key step and the scales.
    // While mood plays: random key changes of step v (0 none, which also
    // takes the playing mood back to its base key at once).
    void applyKeyStep(int mood, int v);
    int scaleCount() const;
    QString scaleName(int scale) const;
    // The scale's note names joined by ", " ("C, D, E").
    QString scaleNotesText(int scale) const;
    // mood's scale, limited to the table.
    int scale(int mood) const;
    // Makes scale (limited to the table) mood's scale; while mood plays the
    // octaves the scale spans are counted again.
    void setScale(int mood, int scale);
    // The note patterns' texts.
    static QStringList notePatterns();
    // "C, C#, D, ..., A#, and B": the note names a scale's text may use.
    static QString validNotesText();

    // ---- Editing the scales and note patterns (shared by every mood, which
    // refer to them by index: every change of order renumbers every mood,
    // announced as MoodStore::rowsRenumbered).
    // Stores scale's name and parses its note text; answers the fields that
    // name no note, which are left out (the editor tells the user). A text
    // with no valid note keeps the old notes. While the playing mood uses the
    // scale its octaves are counted again.
    QStringList setScaleText(int scale, const QString& name, const QString& notes);
    // Inserts "New Scale" (C, D, E, F, G) at before; moods on it or later move
    // up one. Writes the mood file. Answers the new scale's index.
    int insertScale(int before);
    // Deletes the scales of rows (never all of them); a mood on a deleted
    // scale takes the one that followed it, or the new last. Writes the mood
    // file. Answers the row to highlight, -1 when nothing was deleted.
    int deleteScales(std::vector<int> rows);
    int patternCount() const;
    // Stores pattern p's name and text; while the playing mood uses it the
    // pattern is installed again.
    void setPatternText(int p, const QString& name, const QString& text);
    // As insertScale and deleteScales, for the note patterns ("New note
    // pattern", "1, 2, 3, 4, 5") and every mood's three pattern numbers.
    int insertPattern(int before);
    int deletePatterns(std::vector<int> rows);
    // Puts the scales (or patterns) into a new order, order[new] = old, and
    // moves every mood with its scale (pattern); the session copies too.
    // recordedBy: the history that records the change, or nullptr.
    void reorderScales(const std::vector<int>& order, const QObject* recordedBy);
    void reorderPatterns(const std::vector<int>& order, const QObject* recordedBy);
    // The order after moving rows (ascending) as one block to position.
    static std::vector<int> movedOrder(int count, const std::vector<int>& rows, int position);
    // The order that sorts texts, ignoring case; equal texts keep their order.
    static std::vector<int> sortedOrder(const QStringList& texts);
    // Takes a change of the shared tables back: the row gets its name and
    // text again (a scale's notes parsed from its text), or the reverse
    // order is applied, which renumbers every mood. Answers the change that
    // makes it again; a row outside the table or an order that does not fit
    // changes nothing. recordedBy: the history that records the way back.
    SharedTableChange undo(const SharedTableChange& change, const QObject* recordedBy);
    // Instrument i of mood uses pattern p (column 78 + i); while mood plays
    // the pattern is installed again.
    void setNotePattern(int mood, int i, int p);
    // Instrument i's note selection method as a menu position.
    int noteMethodPosition(int mood, int i) const;
    void setNoteMethodPosition(int mood, int i, int position);
    static int patternBasedPosition();

    // ---- Soundfile page switch shown on load.
    bool soundfilesChangeAll() const;

    // ---- Notes played into a scale (the piano keyboard).
    static constexpr int kMaxScaleNotes = 37;
    // The scale's shown note count, 0..kMaxScaleNotes (0 outside the table).
    int scaleNoteCount(int scale) const;
    // Appends note to the scale's shown notes and sorts them; a note already
    // there is added again. False, and nothing changes, when the scale is
    // outside the table or already shows kMaxScaleNotes notes. Nothing is
    // restarted: the next notes chosen use the scale.
    bool insertScaleNote(int scale, int note);
    // Shows the scale's first count notes (limited to 0..kMaxScaleNotes).
    // The notes above stay stored, so a larger count shows them again.
    // The playing mood's instruments start afresh, so the change is heard.
    void setScaleNoteCount(int scale, int count);

Q_SIGNALS:
    // A cell of mood's row was put back by undo.
    void cellChanged(int mood, int column);
    // Instrument i of mood got another program.
    void programChanged(int mood, int i);
    // The editor was set up or closed.
    void editorOpenChanged(bool open);
    // The editor shows another page, highlights another scale or edits
    // another mood (see editorPage).
    void editorPageChanged(int page);
    void highlightedScaleChanged(int scale);
    void editedMoodChanged(int mood);
    // The shown notes of a scale changed.
    void scaleNotesChanged(int scale);

private:
    MoodEngine& m_engine;
    MoodStore& m_moods;
    bool m_editorOpen = false; // set up by the editor and not closed since
    // As the editor last reported them, open or not.
    int m_editorPage = -1;
    int m_highlightedScale = -1;
    int m_editedMood = -1;
};
