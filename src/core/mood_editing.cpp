/*
 * Reads and writes single cells of the mood table for the editor's controls, and passes a change
 * on to the sound engine when the mood concerned is the playing one. Cell writes go through
 * setValue() to the mood store first, because engine calls that get only a mood or an instrument
 * take the new value from the row. Moods refer to scales and note patterns by index, so inserting,
 * deleting and reordering change the table, build a list of new indexes by old index and hand it
 * to renumberShared(). Both undo() methods answer the record that reverses what they just did.
 */
#include "core/mood_editing.h"

#include "core/mood_store.h"
#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/note_scheduler.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/mood_sound.h"
#include "engine/sound_effects.h"
#include "engine/timing/carbon_timer.h"
#include "model/mood.h"
#include "model/note_patterns.h"
#include "model/note_selection.h"
#include "model/mood_sound_notes.h"
#include "model/mood_tables.h"
#include "model/note_time.h"
#include "model/scales.h"
#include "moodfile/mood_file.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/state_report.h"
#include "engine/sound_switches.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The column constants below that are used with "+ i" name instrument 0's cell; instruments 1 and
// 2 follow in the next two columns, so the maximum notes are in 65, 66 and 67.
constexpr int kProgramColumn = 0;
constexpr int kMaxNotesColumn = 65;
constexpr int kNoteExponentColumn = 75;
constexpr int kPauseColumn = 29;
constexpr int kNoteLengthColumn = 32;
constexpr int kNoteSlots = 16;
constexpr int kNoteMethodColumn = 68;
constexpr int kNotePatternColumn = 78;

// NaN is caught first because it compares false with both limits. The limit is applied before the
// fraction is dropped, so a huge cell never reaches the conversion: 1e64 with 1..128 gives 128.
int limitedWhole(double x, int low, int high)
{
    if (std::isnan(x))
        return low;
    return GlobalMethods::truncated(GlobalMethods::Limit(x, low, high));
}

bool validInstrument(int i) { return i >= 0 && i < 3; }

} // namespace

// The callback captures this, so the object must stay where it is until the destructor takes the
// callback out again.
MoodEditing::MoodEditing(MoodEngine& engine, MoodStore& moods, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_moods(moods)
{
    // The error report names the editor's page while it is open.
    ErrorReporter::setGWstateSource(ErrorReporter::GWstatePart::MoodEditor,
        [this](ErrorReporter::GWstate& state) { state.editorOpen = m_editorOpen; });
}

// An empty source replaces the callback, which would otherwise read m_editorOpen of a destroyed
// object.
MoodEditing::~MoodEditing() { ErrorReporter::setGWstateSource(ErrorReporter::GWstatePart::MoodEditor, {}); }

bool MoodEditing::hasMood(int mood) const { return mood >= 0 && mood < Mood::NumMoods; }

// Mood::Num may lie outside the table; then no mood counts as playing and the engine calls guarded
// by this are skipped.
bool MoodEditing::isPlaying(int mood) const { return hasMood(mood) && mood == Mood::Num; }

int MoodEditing::playingMood() const { return Mood::Num; }

double MoodEditing::value(int mood, int column) const
{
    if (!hasMood(mood) || column < 0 || column >= kColumns)
        return 0;
    return Mood::Set(mood, column);
}

void MoodEditing::setValue(int mood, int column, double v)
{
    if (!hasMood(mood) || column < 0 || column >= kColumns)
        return;
    m_moods.setValue(mood, column, v);
}

// Columns outside the row are left out, so the record can be shorter than columns. The soundfile
// lists stay empty here.
MoodCellChange MoodEditing::cells(int mood, const std::vector<int>& columns) const
{
    MoodCellChange record { mood, {}, {} };
    for (const int c : columns)
        if (c >= 0 && c < kColumns)
            record.cells.push_back({ c, value(mood, c) });
    return record;
}

// Works in two passes: first the values go back while the replaced ones are collected, then the
// sound follows. One pass would go wrong where a setter reads neighbouring cells. Taking maximum
// notes 4, 6, 6 back to 12, 2, 2 cell by cell, setMaxNotes() would meet 12 + 6 + 6 and cut the 12
// down to 4.
MoodCellChange MoodEditing::undo(const MoodCellChange& change)
{
    const int m = change.mood;
    if (!hasMood(m))
        return change;
    MoodCellChange back { m, {}, {} };
    for (const MoodCellChange::Cell& cell : change.cells) {
        if (cell.column < 0 || cell.column >= kColumns)
            continue;
        back.cells.push_back({ cell.column, value(m, cell.column) });
        setValue(m, cell.column, cell.before);
    }
    // Each instrument parameter takes three columns (column + instrument).
    for (const MoodCellChange::Cell& cell : back.cells) {
        const int c = cell.column;
        // The value just put back, read from the row; the cell in back holds the one it replaced.
        const double v = value(m, c);
        // True for the three columns starting at first, so c - first below is the instrument index
        // 0..2.
        auto in = [c](int first) { return c >= first && c < first + 3; };
        if (in(MoodColumn::Instrument))
            setProgram(m, c - MoodColumn::Instrument, limitedWhole(v, 1, 128));
        else if (in(MoodColumn::RelativeVolume))
            applyInstrumentVolume(m, c - MoodColumn::RelativeVolume);
        else if (in(MoodColumn::VolumeVariation))
            applyVolumeVariation(m, c - MoodColumn::VolumeVariation, v);
        else if (in(MoodColumn::Pan) || c == MoodColumn::InstrumentMotionEnable)
            applyPans(m);
        else if (in(MoodColumn::TimingVariation) || in(MoodColumn::NoteTime) || in(MoodColumn::PauseTime))
            applyPauseSustain(m);
        else if (in(MoodColumn::MaxNotes))
            setMaxNotes(m, c - MoodColumn::MaxNotes, limitedWhole(std::round(v), 1, kNoteSlots));
        else if (in(MoodColumn::NoteMethod))
            restartNoteSelection(m);
        else if (in(MoodColumn::NotePattern))
            setNotePattern(
                m, c - MoodColumn::NotePattern, limitedWhole(v, 0, std::max(0, patternCount() - 1)));
        else if (c == MoodColumn::Scale)
            setScale(m, scale(m));
        else if (c == MoodColumn::KeyChangeAmount)
            applyKeyStep(m, limitedWhole(v, 0, 6));
        else if (c == SoundfileMotionEnable && isPlaying(m))
            m_engine.playback.SetSoundfilePan();
        // The other cells are read at the next note or tick.
    }
    // Announced only after the whole record is applied, so a listener reading other cells of the
    // mood does not meet a half restored row.
    for (const MoodCellChange::Cell& cell : back.cells)
        Q_EMIT cellChanged(m, cell.column);
    return back;
}

int MoodEditing::whole(int mood, int column) const { return GlobalMethods::truncated(value(mood, column)); }

int MoodEditing::wholeLimited(int mood, int column, int low, int high) const
{
    return limitedWhole(value(mood, column), low, high);
}

bool MoodEditing::editorOpen() const { return m_editorOpen; }

void MoodEditing::setEditorOpen(bool open)
{
    // The member is set before the signal, so a slot that asks editorOpen() gets the new state.
    // The page, highlighted scale and edited mood switch between -1 and their kept values here
    // without signals of their own; followers read them again on this one.
    const bool changed = m_editorOpen != open;
    m_editorOpen = open;
    if (changed)
        Q_EMIT editorOpenChanged(open);
}

int MoodEditing::editorPage() const { return m_editorOpen ? m_editorPage : -1; }

void MoodEditing::setEditorPage(int page)
{
    // The exchange stands before the test of m_editorOpen, so a page reported while the editor is
    // closed is still kept and is answered once it opens. The two setters below work the same way.
    if (std::exchange(m_editorPage, page) != page && m_editorOpen)
        Q_EMIT editorPageChanged(page);
}

int MoodEditing::highlightedScale() const { return m_editorOpen ? m_highlightedScale : -1; }

void MoodEditing::setHighlightedScale(int scale)
{
    if (std::exchange(m_highlightedScale, scale) != scale && m_editorOpen)
        Q_EMIT highlightedScaleChanged(scale);
}

int MoodEditing::editedMood() const { return m_editorOpen ? m_editedMood : -1; }

void MoodEditing::setEditedMood(int mood)
{
    if (std::exchange(m_editedMood, mood) != mood && m_editorOpen)
        Q_EMIT editedMoodChanged(mood);
}

// Outside the table the answer is 1, the lowest valid program, and not the 0 that value() gives.
int MoodEditing::program(int mood, int i) const
{
    if (!hasMood(mood) || !validInstrument(i))
        return 1;
    return Mood::Midi(i, mood);
}

// The signal goes out for a mood that is not playing too, and also when the program stays the
// same. Only the engine call depends on the mood playing and a note player existing.
void MoodEditing::setProgram(int mood, int i, int program)
{
    if (!hasMood(mood) || !validInstrument(i))
        return;
    const int p = std::clamp(program, 1, 128);
    setValue(mood, kProgramColumn + i, p);
    if (isPlaying(mood) && m_engine.hasNotePlayer())
        m_engine.SetInstNum(i, p);
    Q_EMIT programChanged(mood, i);
}

QStringList MoodEditing::instrumentGroups() { return Mood::InstrumentGroup; }

QStringList MoodEditing::instrumentNames() { return Mood::InstrumentName; }

// Passes no volume along, so the cell has to be stored before this is called.
void MoodEditing::applyInstrumentVolume(int mood, int i)
{
    if (isPlaying(mood) && validInstrument(i) && m_engine.hasNotePlayer())
        m_engine.SetInstrumentVolume(i);
}

// Takes the spread as an argument and writes only the engine's copy; storing the cell is the
// caller's part. No note player is needed, since only a number is set.
void MoodEditing::applyVolumeVariation(int mood, int i, double v)
{
    if (isPlaying(mood) && validInstrument(i))
        m_engine.notes.VolumeSigma[size_t(i)] = limitedWhole(v, 0, 100);
}

void MoodEditing::applyPans(int mood)
{
    if (isPlaying(mood) && m_engine.hasNotePlayer())
        m_engine.SetMoodPanPhase(mood);
}

void MoodEditing::applyPauseSustain(int mood)
{
    if (isPlaying(mood))
        m_engine.scheduler.UpdatePauseSustain(mood);
}

// Raising one instrument never takes notes from the others while their stored counts leave it
// room. With 8, 4, 4 stored, asking 12 for instrument 0 makes 20, 4 too many, and it ends at 8
// again; the others have to be lowered first. An invalid mood or instrument gets v back unchanged.
int MoodEditing::setMaxNotes(int mood, int i, int v)
{
    if (!hasMood(mood) || !validInstrument(i))
        return v;
    std::array<int, 3> counts {};
    // The two other counts come from the row and may be damaged, so they are rounded and limited
    // before they enter the sum.
    for (int k = 0; k < 3; ++k)
        counts[size_t(k)] = k == i ? std::clamp(v, 1, kNoteSlots)
                                   : limitedWhole(std::round(value(mood, kMaxNotesColumn + k)), 1, kNoteSlots);
    int excess = counts[0] + counts[1] + counts[2] - kNoteSlots;
    if (excess > 0) {
        // The moved instrument gives way first, down to one note; what is
        // still over (only counts from a mood file can leave any) comes from
        // the others, the last instrument first, so the slots stay 0..15.
        const int give = std::min(excess, counts[size_t(i)] - 1);
        counts[size_t(i)] -= give;
        excess -= give;
        // With 5 asked for instrument 0 and 16 stored for both others, the excess is 21.
        // Instrument 0 gives 4, instrument 2 gives 15 and instrument 1 the last 2, which leaves 1,
        // 14, 1. The excess always runs out, because three counts of 1 are far below 16.
        for (int k = 2; k >= 0 && excess > 0; --k) {
            if (k == i)
                continue;
            const int take = std::min(excess, counts[size_t(k)] - 1);
            counts[size_t(k)] -= take;
            excess -= take;
            setValue(mood, kMaxNotesColumn + k, counts[size_t(k)]);
        }
    }
    setValue(mood, kMaxNotesColumn + i, counts[size_t(i)]);

    if (isPlaying(mood)) {
        // Has to be read before SetInstValues(), which deals the slots again from the counts just
        // stored.
        const int before = m_engine.notes.allNotes;
        m_engine.scheduler.SetInstValues(mood);
        const int after = m_engine.notes.allNotes;
        for (int k = 0; k < 3; ++k) {
            m_engine.notes.TotalNotes[size_t(k)] = 1;
            m_engine.notes.NoteCount[size_t(k)] = 0;
        }
        // The slots the change added, and the last one of the count before,
        // start their note cycle at once.
        if (after >= before && m_engine.hasNotePlayer() && CarbonTimer::theNoteTimer) {
            // Going from 8 to 11 notes starts slots 7 to 10; an unchanged count starts only the
            // last slot, and a smaller one starts none. The lower bound covers a count of 0
            // before, the upper one keeps the index within the 16 slots.
            for (int slot = std::max(before - 1, 0); slot < std::min(after, kNoteSlots); ++slot) {
                m_engine.notePlayer().NotesUsed[size_t(slot)] = true;
                CarbonTimer::theNoteTimer->Start(slot, 0);
            }
        }
    }
    return counts[size_t(i)];
}

bool MoodEditing::useBPM() const { return Mood::useBPM; }

// Without a valid mood there are no lengths to convert, so only the unit switches.
void MoodEditing::setNoteTimeBPM(int mood, bool bpm)
{
    if (hasMood(mood))
        Mood::SetNoteTimeBPM(mood, bpm);
    else
        Mood::useBPM = bpm;
}

// This value and the two exponents are kept once per instrument and not per mood. They describe
// the mood last given to loadNoteTiming() until a setter changes them, and the setters do not
// touch the mood's row.
int MoodEditing::noteTiming(int i) const { return validInstrument(i) ? Mood::NoteTiming[size_t(i)] : 0; }

void MoodEditing::setNoteTiming(int i, int value)
{
    if (validInstrument(i))
        Mood::NoteTiming[size_t(i)] = value;
}

int MoodEditing::notePlayPwr(int i) const { return validInstrument(i) ? Mood::NotePlayPwr[size_t(i)] : -8; }

void MoodEditing::setNotePlayPwr(int i, int e)
{
    if (validInstrument(i))
        Mood::NotePlayPwr[size_t(i)] = std::clamp(e, Mood::MinNoteExponent, Mood::MaxNoteExponent);
}

int MoodEditing::notePausePwr(int i) const { return validInstrument(i) ? Mood::NotePausePwr[size_t(i)] : -8; }

void MoodEditing::setNotePausePwr(int i, int e)
{
    if (validInstrument(i))
        Mood::NotePausePwr[size_t(i)] = std::clamp(e, Mood::MinNoteExponent, Mood::MaxNoteExponent);
}

double MoodEditing::noteTime(int e, double base) const { return Mood::Convert2NoteTime(e, base); }

// The note length is converted first, because it yields the whole-note value n and the exponent k.
// The pause exponent is then searched on that same n, starting from k, so note and pause share one
// whole-note value.
void MoodEditing::loadNoteTiming(int mood, int i)
{
    if (!hasMood(mood) || !validInstrument(i))
        return;
    // A stored length or pause that is NaN, negative or beyond reach is
    // taken as 0 or the longest time, so the searches never see it.
    auto time = [&](int column) {
        const double t = value(mood, column);
        return std::isnan(t) ? 0.0 : GlobalMethods::Limit(t, 0, 1e9);
    };
    int n = 0;
    int k = wholeLimited(mood, kNoteExponentColumn + i, Mood::MinNoteExponent, Mood::MaxNoteExponent);
    Mood::ConvertMS(time(kNoteLengthColumn + i), n, k);
    Mood::NoteTiming[size_t(i)] = n;
    Mood::NotePlayPwr[size_t(i)] = std::clamp(k, Mood::MinNoteExponent, Mood::MaxNoteExponent);
    Mood::NotePausePwr[size_t(i)] = std::clamp(
        Mood::Convert2NotePwr(time(kPauseColumn + i), n, k), Mood::MinNoteExponent, Mood::MaxNoteExponent);
}

QStringList MoodEditing::noteSelectMethods() { return Mood::noteSelectMethod; }

QStringList MoodEditing::timingMethods() { return Mood::noteTimingSelectMethod; }

QStringList MoodEditing::notePatternNames() { return Mood::notePatternName; }

int MoodEditing::noteSelectConvert(int code) { return Mood::noteSelectConvert(code); }

bool MoodEditing::usesPattern(int mood, int i) const { return hasMood(mood) && Mood::usesPattern(i, mood); }

bool MoodEditing::usesPatternThisPattern(int mood, int i, int pattern) const
{
    return hasMood(mood) && Mood::usesPatternThisPattern(pattern, i, mood);
}

void MoodEditing::restartNoteSelection(int mood)
{
    if (isPlaying(mood))
        Mood::InitNoteSelect();
}

bool MoodEditing::soundfilesChangeAll() const
{
    return m_engine.soundfiles.SoundfileChgAll;
}

void MoodEditing::applyKeyStep(int mood, int v)
{
    if (isPlaying(mood))
        m_engine.SetKeyChange(v);
}

// Names and notes are two separate tables. The smaller size counts, so an index below it is valid
// in both.
int MoodEditing::scaleCount() const { return std::min<int>(int(Mood::ScaleName.size()), Mood::ScaleNotes.rows()); }

QString MoodEditing::scaleName(int scale) const { return Mood::ScaleName.value(scale); }

// Column 0 of a scale's row holds its note count and the notes start at column 1. The count is
// limited to the columns there are, so a damaged one cannot read past the row.
QString MoodEditing::scaleNotesText(int scale) const
{
    if (scale < 0 || scale >= scaleCount())
        return {};
    QStringList names;
    const int n = std::clamp(Mood::ScaleNotes(scale, 0), 0, Mood::ScaleNotes.cols() - 1);
    // Adding 12 after the first remainder brings negative notes into 0..11 as well: -1 becomes 11,
    // and 14 becomes 2.
    for (int k = 1; k <= n; ++k)
        names << MoodTables::Notes.at(size_t(((Mood::ScaleNotes(scale, k) % 12) + 12) % 12));
    return names.join(QStringLiteral(", "));
}

// A stored index past the table reads as the last scale. The inner max keeps the range valid when
// there are no scales, where the answer is 0.
int MoodEditing::scale(int mood) const { return wholeLimited(mood, 10, 0, std::max(0, scaleCount() - 1)); }

void MoodEditing::setScale(int mood, int scale)
{
    if (!hasMood(mood) || scaleCount() == 0)
        return;
    // Stored before the octaves are counted, since GetScaleOctaves() is told neither mood nor
    // scale.
    setValue(mood, 10, std::clamp(scale, 0, scaleCount() - 1));
    if (isPlaying(mood))
        Mood::GetScaleOctaves();
}

QStringList MoodEditing::notePatterns() { return Mood::notePattern; }

QString MoodEditing::validNotesText() { return Mood::ValidNotesText(); }

// ---- Notes played into a scale ----------------------------------------------

namespace {

// The playing mood's scale spans other octaves once its notes change.
void scaleNotesMoved(int scale, const MoodEditing& edit)
{
    // The check for a playing mood matters for scale 0: without a valid mood scale() answers 0 as
    // well, and editing that scale would look like editing the playing one.
    if (edit.hasMood(edit.playingMood()) && edit.scale(edit.playingMood()) == scale)
        Mood::GetScaleOctaves();
}

} // namespace

int MoodEditing::scaleNoteCount(int scale) const
{
    if (scale < 0 || scale >= scaleCount())
        return 0;
    return std::clamp(Mood::ScaleNotes(scale, 0), 0, kMaxScaleNotes);
}

// The note goes into the column behind the shown ones, replacing a hidden note stored there, and
// then the shown notes are sorted. Shown notes 0, 4, 7 with 5 added become 0, 4, 5, 7 with a count
// of 4. The row needs more than kMaxScaleNotes columns, because column 0 is taken by the count.
bool MoodEditing::insertScaleNote(int scale, int note)
{
    const int n = scaleNoteCount(scale);
    if (scale < 0 || scale >= scaleCount() || n >= kMaxScaleNotes || Mood::ScaleNotes.cols() <= kMaxScaleNotes)
        return false;
    Mood::ScaleNotes(scale, n + 1) = note;
    Mood::ScaleNotes(scale, 0) = n + 1;
    std::vector<int> notes;
    for (int k = 1; k <= n + 1; ++k)
        notes.push_back(Mood::ScaleNotes(scale, k));
    std::stable_sort(notes.begin(), notes.end());
    for (int k = 1; k <= n + 1; ++k)
        Mood::ScaleNotes(scale, k) = notes.at(size_t(k - 1));
    scaleNotesMoved(scale, *this);
    Q_EMIT scaleNotesChanged(scale);
    return true;
}

void MoodEditing::setScaleNoteCount(int scale, int count)
{
    if (scale < 0 || scale >= scaleCount())
        return;
    // Only the count in column 0 changes, which is why hidden notes can come back later.
    Mood::ScaleNotes(scale, 0) = std::clamp(count, 0, std::min(kMaxScaleNotes, Mood::ScaleNotes.cols() - 1));
    scaleNotesMoved(scale, *this);
    if (m_engine.play.PlayIt && m_engine.hasNotePlayer() && CarbonTimer::theNoteTimer)
        m_engine.scheduler.StartInstrumentSound();
    Q_EMIT scaleNotesChanged(scale);
}

// ---- Editing scales and note patterns ---------------------------------------------

namespace {

// 0, 1, ..., count - 1.
std::vector<int> identityOrder(int count)
{
    std::vector<int> order(static_cast<size_t>(std::max(count, 0)));
    for (int k = 0; k < int(order.size()); ++k)
        order[size_t(k)] = k;
    return order;
}

// A row deleted: the rows after kept (every row above it) move up one, and
// the deleted row's moods take the row that now stands there.
void closeUp(std::vector<int>& newOfOld, int kept)
{
    // With five rows and row 1 deleted, kept is 1 and 0, 1, 2, 3, 4 becomes 0, 1, 1, 2, 3: the
    // deleted row's moods share the new row 1 with those of the old row 2. With the last row
    // deleted, kept is 3 and the list ends in 3, 3.
    for (int& row : newOfOld)
        if (row > kept)
            --row;
}

// Each row of rows once, last first.
std::vector<int> lastFirst(std::vector<int> rows, int count)
{
    // Sorting comes first because unique() removes only neighbouring equals. A row left in twice
    // would delete a second row that nobody chose.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [count](int r) { return r < 0 || r >= count; }), rows.end());
    std::reverse(rows.begin(), rows.end());
    return rows;
}

} // namespace

QStringList MoodEditing::setScaleText(int scale, const QString& name, const QString& notes)
{
    if (scale < 0 || scale >= scaleCount())
        return {};
    // The whole row is copied, count included, because SetupScale() writes over it and may find no
    // valid note. Only the notes are restored from the copy, not the name.
    std::vector<int> before(size_t(Mood::ScaleNotes.cols()));
    for (int k = 0; k < Mood::ScaleNotes.cols(); ++k)
        before[size_t(k)] = Mood::ScaleNotes(scale, k);
    const QStringList invalid = Mood::SetupScale(scale, name, notes);
    // A scale without notes would leave its moods nothing to play.
    if (Mood::ScaleNotes(scale, 0) == 0)
        for (int k = 0; k < Mood::ScaleNotes.cols(); ++k)
            Mood::ScaleNotes(scale, k) = before[size_t(k)];
    if (hasMood(Mood::Num) && this->scale(Mood::Num) == scale)
        Mood::GetScaleOctaves();
    return invalid;
}

int MoodEditing::insertScale(int before)
{
    const int n = scaleCount();
    const int r = std::clamp(before, 0, n);
    Mood::ScaleName.insert(r, QString());
    Mood::ScaleNotes.redim(n + 1, Mood::ScaleNotes.cols());
    // Copies from the end downwards, so each row is read before it is overwritten. Row r still
    // holds its old notes afterwards, until SetupScale() fills it.
    for (int s = n; s > r; --s)
        for (int k = 0; k < Mood::ScaleNotes.cols(); ++k)
            Mood::ScaleNotes(s, k) = Mood::ScaleNotes(s - 1, k);
    MoodTables::NumScales = n + 1;
    Mood::SetupScale(r, QStringLiteral("New Scale"), QStringLiteral("C, D, E, F, G"));
    // Has one entry for each scale that was there before: inserting at 1 among three gives 0, 2,
    // 3. The moods are renumbered before the file is written, so that scales and indexes match in
    // it.
    std::vector<int> shift(static_cast<size_t>(n));
    for (int s = 0; s < n; ++s)
        shift[size_t(s)] = s >= r ? s + 1 : s;
    m_moods.renumberShared(MoodStore::Numbered::Scales, shift, nullptr);
    MoodsFile::SaveMoodsFile();
    return r;
}

int MoodEditing::deleteScales(std::vector<int> rows)
{
    // After this the rows are unique, inside the table and in falling order. Their number can
    // therefore be compared with the count to refuse deleting every scale.
    rows = lastFirst(std::move(rows), scaleCount());
    if (rows.empty() || int(rows.size()) >= scaleCount())
        return -1;
    // Where each scale's moods go, in one renumbering for every row deleted.
    std::vector<int> newOfOld = identityOrder(scaleCount());
    int s = 0;
    // Going from the last row to the first keeps the remaining row numbers valid, as a deletion
    // only moves the rows behind it. Deleting 1 and 3 of five scales turns the list into 0, 1, 2,
    // 3, 3 and then 0, 1, 1, 2, 2; the old rows 0, 2 and 4 remain.
    for (const int row : rows) {
        const int n = scaleCount();
        for (int t = row; t + 1 < n; ++t)
            for (int k = 0; k < Mood::ScaleNotes.cols(); ++k)
                Mood::ScaleNotes(t, k) = Mood::ScaleNotes(t + 1, k);
        Mood::ScaleName.removeAt(row);
        Mood::ScaleNotes.redim(n - 1, Mood::ScaleNotes.cols());
        MoodTables::NumScales = n - 1;
        // The table now has n - 1 rows, so n - 2 is its last index. After the loop s belongs to
        // the lowest deleted row, which is the one to highlight.
        s = std::min(row, n - 2);
        closeUp(newOfOld, s);
    }
    m_moods.renumberShared(MoodStore::Numbered::Scales, newOfOld, nullptr);
    // Comes after the renumbering, so that the playing mood already has its new scale index when
    // the octaves are counted.
    if (hasMood(Mood::Num))
        Mood::GetScaleOctaves();
    MoodsFile::SaveMoodsFile();
    return s;
}

int MoodEditing::patternCount() const
{
    return std::min<int>(int(Mood::notePattern.size()), int(Mood::notePatternName.size()));
}

void MoodEditing::setPatternText(int p, const QString& name, const QString& text)
{
    if (p < 0 || p >= patternCount())
        return;
    Mood::notePatternName[p] = name;
    Mood::notePattern[p] = text;
    if (hasMood(Mood::Num))
        Mood::setNotePattern(p);
}

int MoodEditing::insertPattern(int before)
{
    const int r = std::clamp(before, 0, patternCount());
    Mood::notePatternName.insert(r, QStringLiteral("New note pattern"));
    Mood::notePattern.insert(r, QStringLiteral("1, 2, 3, 4, 5"));
    // The new pattern is already in the lists, so one is taken off to get the number of old
    // patterns, which is the length the shift list needs.
    const int n = patternCount() - 1;
    std::vector<int> shift(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p)
        shift[size_t(p)] = p >= r ? p + 1 : p;
    m_moods.renumberShared(MoodStore::Numbered::NotePatterns, shift, nullptr);
    MoodsFile::SaveMoodsFile();
    return r;
}

int MoodEditing::deletePatterns(std::vector<int> rows)
{
    rows = lastFirst(std::move(rows), patternCount());
    if (rows.empty() || int(rows.size()) >= patternCount())
        return -1;
    std::vector<int> newOfOld = identityOrder(patternCount());
    int r = 0;
    for (const int row : rows) {
        Mood::notePatternName.removeAt(row);
        Mood::notePattern.removeAt(row);
        // Both lists are already shorter here, so patternCount() - 1 is the last remaining row.
        // This matches n - 2 in deleteScales(), where n was read before the removal.
        r = std::min(row, patternCount() - 1);
        closeUp(newOfOld, r);
    }
    m_moods.renumberShared(MoodStore::Numbered::NotePatterns, newOfOld, nullptr);
    // Note selection starts afresh only after the moods have their new pattern numbers.
    if (hasMood(Mood::Num))
        Mood::InitNoteSelect();
    MoodsFile::SaveMoodsFile();
    return r;
}

// A pattern number outside the table is refused and not limited, unlike in setScale().
void MoodEditing::setNotePattern(int mood, int i, int p)
{
    if (!hasMood(mood) || !validInstrument(i) || p < 0 || p >= patternCount())
        return;
    setValue(mood, kNotePatternColumn + i, p);
    if (isPlaying(mood))
        Mood::setNotePattern(p);
}

int MoodEditing::noteMethodPosition(int mood, int i) const
{
    const int last = std::max(0, int(Mood::noteSelectMethod.size()) - 1);
    // Limited twice: the cell before the conversion, as it may be damaged, and the result after
    // it, because the swap of 3 and 4 could lead past the end of a list that stops at 3.
    return std::clamp(Mood::noteSelectConvert(wholeLimited(mood, kNoteMethodColumn + i, 0, last)), 0, last);
}

void MoodEditing::setNoteMethodPosition(int mood, int i, int position)
{
    if (!hasMood(mood) || !validInstrument(i))
        return;
    // The same conversion serves both directions, since swapping twice gives the first value
    // again: position 4 is stored as code 3 and shown at 4.
    setValue(mood, kNoteMethodColumn + i, Mood::noteSelectConvert(position));
    restartNoteSelection(mood);
}

// Found by its text, so the entry's wording in the method list has to stay the same; indexOf()
// gives -1 if it is not there.
int MoodEditing::patternBasedPosition() { return int(Mood::noteSelectMethod.indexOf(QStringLiteral("Pattern Based"))); }

std::vector<int> MoodEditing::movedOrder(int count, const std::vector<int>& rows, int position)
{
    std::vector<int> moved;
    std::vector<int> others;
    for (int r = 0; r < count; ++r)
        (std::find(rows.begin(), rows.end(), r) != rows.end() ? moved : others).push_back(r);
    // The position counts among the rows that stay. Moving rows 1 and 3 of five to position 1
    // leaves 0, 2, 4 and gives 0, 1, 3, 2, 4.
    const int at = std::clamp(position, 0, int(others.size()));
    others.insert(others.begin() + at, moved.begin(), moved.end());
    return others;
}

std::vector<int> MoodEditing::sortedOrder(const QStringList& texts)
{
    std::vector<int> order = identityOrder(int(texts.size()));
    std::stable_sort(order.begin(), order.end(),
        [&](int a, int b) { return texts.at(a).compare(texts.at(b), Qt::CaseInsensitive) < 0; });
    return order;
}

namespace {

// newOfOld for an order given as order[new] = old; empty when order is not
// a permutation of 0..n-1.
std::vector<int> inverse(const std::vector<int>& order, int n)
{
    // With n entries, each within range and none twice, every old row must occur; -1 marks a row
    // not met yet. The order 2, 0, 1 gives 1, 2, 0. For n = 0 the result is empty too, and the
    // callers then do nothing.
    if (int(order.size()) != n)
        return {};
    std::vector<int> newOfOld(size_t(n), -1);
    for (int k = 0; k < n; ++k) {
        const int old = order[size_t(k)];
        if (old < 0 || old >= n || newOfOld[size_t(old)] >= 0)
            return {};
        newOfOld[size_t(old)] = k;
    }
    return newOfOld;
}

} // namespace

void MoodEditing::reorderScales(const std::vector<int>& order, const QObject* recordedBy)
{
    const int n = scaleCount();
    const std::vector<int> newOfOld = inverse(order, n);
    if (newOfOld.empty())
        return;
    // The rows are filled from copies, because writing in place would overwrite rows still to be
    // read. Whole rows are taken over, with their count and hidden notes.
    const QStringList names = Mood::ScaleName;
    const Array2D<int> notes = Mood::ScaleNotes;
    for (int k = 0; k < n; ++k) {
        Mood::ScaleName[k] = names.at(order[size_t(k)]);
        for (int c = 0; c < notes.cols(); ++c)
            Mood::ScaleNotes(k, c) = notes(order[size_t(k)], c);
    }
    m_moods.renumberShared(MoodStore::Numbered::Scales, newOfOld, recordedBy);
}

void MoodEditing::reorderPatterns(const std::vector<int>& order, const QObject* recordedBy)
{
    const int n = patternCount();
    const std::vector<int> newOfOld = inverse(order, n);
    if (newOfOld.empty())
        return;
    const QStringList names = Mood::notePatternName;
    const QStringList texts = Mood::notePattern;
    for (int k = 0; k < n; ++k) {
        Mood::notePatternName[k] = names.at(order[size_t(k)]);
        Mood::notePattern[k] = texts.at(order[size_t(k)]);
    }
    m_moods.renumberShared(MoodStore::Numbered::NotePatterns, newOfOld, recordedBy);
}

SharedTableChange MoodEditing::undo(const SharedTableChange& change, const QObject* recordedBy)
{
    const bool scales = change.table == SharedTableChange::Table::Scales;
    const int n = scales ? scaleCount() : patternCount();
    SharedTableChange back { change.table, change.row, {}, {}, {} };
    if (change.row < 0) {
        // If the change put A, B, C into the order 2, 0, 1, the table reads C, A, B. Applying the
        // inverse 1, 2, 0 as an order picks A, B and C again.
        const std::vector<int> newOfOld = inverse(change.order, n);
        if (newOfOld.empty())
            return change;
        // Row k went to newOfOld[k]: that order puts every row back, and
        // taking it back in turn applies the change again.
        scales ? reorderScales(newOfOld, recordedBy) : reorderPatterns(newOfOld, recordedBy);
        back.order = newOfOld;
        return back;
    }
    if (change.row >= n)
        return change;
    // The present name and text are read before the setters below replace them; they form the
    // record that makes the change again.
    back.name = scales ? scaleName(change.row) : Mood::notePatternName.value(change.row);
    back.text = scales ? scaleNotesText(change.row) : Mood::notePattern.value(change.row);
    if (scales)
        setScaleText(change.row, change.name, change.text);
    else
        setPatternText(change.row, change.name, change.text);
    return back;
}
