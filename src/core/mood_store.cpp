/*
 * Puts a signalling front on the global tables of Mood: methods check their index, write the
 * tables and emit a signal, so views follow the signals instead of polling. Two nested adapters
 * carry the model's events and the loaders' cell writes back into the store. In Mood::ThemeRef a
 * theme's row holds its mood count in column 0 and the mood numbers from column 1 on. A change
 * that moves numbers or rows sends rowsRenumbered, because other code names moods and themes by
 * number. Edits are either written to the mood file at once or flagged in PendingSaves::SaveMoods.
 */
#include "core/mood_store.h"

#include "core/engine_events.h"
#include "core/library_events.h"
#include "core/state_events.h"
#include "engine/mood_sound.h"
#include "engine/timing/mood_timer.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_generator.h"
#include "model/mood_library.h"
#include "model/mood_lists.h"
#include "model/mood_table.h"
#include "moodfile/mood_file_commands.h"
#include "moodfile/mood_file.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "services/pending_saves.h"
#include "state/status_label.h"
#include "timers/time_of_day.h"

#include <algorithm>

// The model's events, announced by the store they belong to.
class MoodStore::ModelEvents final : public MoodModelHooks {
public:
    explicit ModelEvents(MoodStore& moods)
        : m_moods(moods)
    {
    }
    // QPrivateSignal is private to MoodStore; being nested in it, this class may name the type,
    // which lets the model's hooks emit the store's signals.
    void themesChanged(int theme) override { Q_EMIT m_moods.themeShown(theme, QPrivateSignal()); }
    void moodChanged(int mood) override { Q_EMIT m_moods.moodChanged(mood, QPrivateSignal()); }
    void moodRowHighlighted(int row) override
    {
        // Rows count from 0 within the shown theme: with moods 4, 7, 9 listed, row 2 asks for mood
        // 9. A row past the end yields -1 and sends nothing.
        const int mood = m_moods.themeMoods(m_moods.currentTheme()).value(row, -1);
        if (mood >= 0)
            Q_EMIT m_moods.moodHighlightRequested(mood, QPrivateSignal());
    }
    void alert() override { Q_EMIT m_moods.alert(QPrivateSignal()); }

private:
    // The store creates this object and keeps it as a member, so the reference does not outlive
    // the store.
    MoodStore& m_moods;
};

// What the loaders and the engine below the core hand over: a table read or
// merged from a mood file, the playing mood and its row, a level, the mood
// timer's list as the preferences hold it. A cell goes through setValue,
// which announces what it changes; the rest is written as the model writes
// it (MoodTableOwner) and announced by the event that follows it: the
// reader's themesChanged (themeShown), the engine's MoodStarted
// (currentMoodChanged).
class MoodStore::TableWrites final : public MoodTableOwner {
public:
    explicit TableWrites(MoodStore& moods)
        : m_moods(moods)
    {
    }
    // Goes through the store's range check, so a cell outside the table is dropped without an
    // error.
    void setValue(int mood, int column, double value) override { m_moods.setValue(mood, column, value); }

private:
    MoodStore& m_moods;
};

// The adapters get a reference to a store still under construction; they only keep it, and must
// not call through it in their constructors. Each connection names this as its context object, so
// Qt drops it when the store is destroyed.
MoodStore::MoodStore(MoodEngine& engine, EngineEvents& events, StateEvents& state, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_modelEvents(std::make_unique<ModelEvents>(*this))
    , m_tableWrites(std::make_unique<TableWrites>(*this))
{
    connect(&events, &EngineEvents::MoodStarted, this,
        [this](int mood) { Q_EMIT currentMoodChanged(mood, QPrivateSignal()); });
    connect(&events, &EngineEvents::KeyChanged, this, [this] { Q_EMIT nowPlayingChanged(QPrivateSignal()); });
    // Mood::Num is read when the event arrives, not when the connection is made, so the test is
    // against the mood playing at that moment.
    connect(&events, &EngineEvents::SoundfilesChanged, this, [this](int mood) {
        Q_EMIT moodChanged(mood, QPrivateSignal());
        if (mood == Mood::Num)
            Q_EMIT nowPlayingChanged(QPrivateSignal());
    });
    // Another mood file (or moods merged in): nothing any entry names by
    // its number is known to be the same.
    connect(&state, &StateEvents::moodTableReplaced, this,
        [this] { Q_EMIT rowsRenumbered(everyKind(), nullptr, QPrivateSignal()); });
}

// Defined here because the two adapter classes are complete only in this file, and deleting them
// through a smart pointer needs the complete type.
MoodStore::~MoodStore() = default;

MoodModelHooks& MoodStore::modelHooks()
{
    return *m_modelEvents;
}

MoodTableOwner& MoodStore::tableOwner()
{
    return *m_tableWrites;
}

int MoodStore::count() const
{
    return Mood::NumMoods;
}

QString MoodStore::name(int mood) const
{
    // value() returns an empty string for a number outside the list, so callers need no check of
    // their own.
    return Mood::Name.value(mood);
}

int MoodStore::currentMood() const
{
    return Mood::Num;
}

int MoodStore::currentTheme() const
{
    return Mood::ThemeNum;
}

// The change is recorded before ChangeMood runs, since the engine may move Mood::Num and the mood
// to go back to would be lost. Going from 3 to 8 returns {3, 8}, which undo() uses to return to 3.
// An out-of-range mood leaves the engine alone and returns a default MoodChange.
MoodChange MoodStore::setCurrentMood(int mood)
{
    if (mood < 0 || mood >= Mood::NumMoods)
        return {};
    const MoodChange change { Mood::Num, mood };
    m_engine.ChangeMood(mood);
    return change;
}

void MoodStore::stepMood(int step, int mode)
{
    m_engine.selectMood(step, mode);
}

// Relies on new moods taking the numbers at the end: with 12 moods before and 14 now, it announces
// 12 and 13. The caller must read countBefore ahead of the model call; when nothing was added the
// loop does not run.
void MoodStore::announceAdded(int countBefore)
{
    for (int m = countBefore; m < Mood::NumMoods; ++m)
        Q_EMIT moodAdded(m, QPrivateSignal());
}

int MoodStore::newMoodSource() const
{
    return Mood::NewMoodSource();
}

bool MoodStore::newMood()
{
    // Whether to announce is decided by the growth of the count, not by the returned flag.
    // rowsRenumbered goes out before moodAdded, so listeners have moved their old rows by the time
    // they hear of the new mood.
    const int before = Mood::NumMoods;
    const bool added = Mood::NewMood();
    // Put in at the highlighted row: the rows after it moved down.
    if (Mood::NumMoods > before)
        Q_EMIT rowsRenumbered(Numbered::ThemeRows, nullptr, QPrivateSignal());
    announceAdded(before);
    return added;
}

void MoodStore::createMood()
{
    // The sheet adds its mood through addGeneratedMood, which announces it.
    Mood::Create([this] { Q_EMIT moodCreationAsked(QPrivateSignal()); });
}

bool MoodStore::addGeneratedMood(const QString& name, int speed, int feeling, int impression)
{
    // Returns before the model is touched, so Mood::Created keeps its earlier value.
    if (name.isEmpty())
        return false;
    const int before = Mood::NumMoods;
    Mood::MoodAttributes attributes;
    attributes.speed = speed;
    attributes.feeling = feeling;
    attributes.impression = impression;
    const Mood::GeneratedMood mood = Mood::MakeAMood(attributes);
    Mood::AddaMood(name, Mood::HighlightedRow, mood.values, mood.soundfileList);
    // Success is read from the count: 20 moods before and 21 after the call means the mood was
    // created.
    Mood::Created = Mood::NumMoods > before;
    if (Mood::Created)
        Q_EMIT rowsRenumbered(Numbered::ThemeRows, nullptr, QPrivateSignal());
    announceAdded(before);
    return Mood::Created;
}

int MoodStore::checkForNewMoods()
{
    const int before = Mood::NumMoods;
    const int found = Mood::check4newMoods();
    // New moods are announced one by one according to the count; the single moodsReplaced that
    // follows depends on the number the model reports.
    announceAdded(before);
    if (found > 0)
        Q_EMIT moodsReplaced(QPrivateSignal());
    return found;
}

void MoodStore::resetAll()
{
    // When the model returns false, nothing is announced and the status line stays as it is.
    if (!Mood::ResetAll())
        return;
    Q_EMIT moodsReplaced(QPrivateSignal());
    // The status line names the mood file, now the default one.
    StatusLabel::displayGWInfo(0);
    Q_EMIT moodsReset(QPrivateSignal());
}

void MoodStore::undo(const MoodChange& change)
{
    // A change that ended where it began needs no undo. The MoodChange returned by setCurrentMood
    // is dropped, so undoing yields nothing that could be undone in turn.
    if (change.before >= 0 && change.before != change.after)
        setCurrentMood(change.before);
}

int MoodStore::themeCount() const
{
    // Takes the smaller of the stored count and the number of names, so an index below the result
    // is within ThemeName: 5 themes with 4 names give 4.
    return std::min(Mood::NumThemes, static_cast<int>(Mood::ThemeName.size()));
}

QString MoodStore::themeName(int theme) const
{
    return theme >= 0 && theme < themeCount() ? Mood::ThemeName.at(theme) : QString();
}

QList<int> MoodStore::themeMoods(int theme) const
{
    QList<int> moods;
    if (theme < 0 || theme >= themeCount() || theme >= Mood::ThemeRef.rows())
        return moods;
    // The count comes from column 0 and is capped at the columns that can hold moods, so a count
    // too large for the row does not read past it. A row of 3, 5, 0, 8 gives moods 5, 0 and 8; a
    // count of zero or less gives an empty list.
    const int count = std::min(Mood::ThemeRef(theme, 0), Mood::ThemeRef.cols() - 1);
    for (int k = 1; k <= count; ++k)
        moods.append(Mood::ThemeRef(theme, k));
    return moods;
}

int MoodStore::rowInShownTheme(int mood) const
{
    return Mood::MoodToRow(mood, Mood::ThemeNum);
}

int MoodStore::highlightedRow() const
{
    return Mood::HighlightedRow;
}

void MoodStore::setHighlightedRow(int row)
{
    // addGeneratedMood later hands this row to the model as the place for the new mood.
    Mood::HighlightedRow = row;
    Q_EMIT highlightedRowChanged(row, QPrivateSignal());
}

void MoodStore::highlightMood(int mood)
{
    // Only asks for the highlight; Mood::HighlightedRow changes when something answers through
    // setHighlightedRow.
    if (mood >= 0 && mood < count())
        Q_EMIT moodHighlightRequested(mood, QPrivateSignal());
}

void MoodStore::showTheme(int theme)
{
    if (theme < 0 || theme >= themeCount())
        return;
    // The playing mood stays the same, but its row depends on the theme shown. Both values are set
    // before the signal, so that a slot calling currentRow() gets the row in the new theme.
    Mood::ThemeNum = theme;
    Mood::currentMoodRow = Mood::MoodToRow(Mood::Num, theme);
    Q_EMIT shownThemeChanged(theme, QPrivateSignal());
}

MoodChange MoodStore::stepMood(int step)
{
    // The engine picks the target, so the change is found by comparing Mood::Num before and after.
    // If it did not move, an empty change is returned.
    const int before = Mood::Num;
    m_engine.selectMood(step, 1);
    if (Mood::Num == before)
        return {};
    return { before, Mood::Num };
}

int MoodStore::currentRow() const
{
    return Mood::currentMoodRow;
}

void MoodStore::refreshCurrentRow()
{
    // currentRow() returns this stored value and does not compute it, so it must be refreshed
    // after a change to the playing mood, the shown theme or that theme's list.
    Mood::currentMoodRow = Mood::MoodToRow(Mood::Num, Mood::ThemeNum);
}

int MoodStore::playTime(int mood) const
{
    // Checked against the table's own rows, since that is what the read below depends on. The cell
    // is a double, and the cast drops any fraction of a second.
    if (mood < 0 || mood >= Mood::Set.rows())
        return 0;
    return static_cast<int>(Mood::Set(mood, PlayTime));
}

QString MoodStore::soundfileList(int mood) const
{
    return Mood::SoundFileList.value(mood);
}

int MoodStore::markedCount() const
{
    return Mood::NumUserMoods;
}

std::array<QString, 3> MoodStore::nowPlayingLine1(const MoodTexts::SleepWakeTimes& times) const
{
    return MoodTexts::InfoLine1(m_engine, times);
}

std::array<QString, 3> MoodStore::nowPlayingLine2(const MoodTexts::SleepWakeTimes& times) const
{
    return MoodTexts::InfoLine2(m_engine, times);
}

QString MoodStore::instrumentsText(int mood) const
{
    return mood >= 0 && mood < count() ? MoodTexts::getInstrumentNameString(mood) : QString();
}

QString MoodStore::soundfilesText(int mood) const
{
    return mood >= 0 && mood < count() ? MoodTexts::FormatSoundfiles(soundfileList(mood)) : QString();
}

QStringList MoodStore::scheduleColumn(const QDateTime& now) const
{
    return MoodTexts::MoodsListScheduleColumn(now);
}

void MoodStore::newMoodFile(const void* window)
{
    MoodFileCommands::SaveNewMoodFile(window);
}

void MoodStore::openMoodFile(const void* window)
{
    MoodFileCommands::OpenMoodFile(window);
}

void MoodStore::addMoodFiles(const void* window)
{
    MoodFileCommands::AddMoodFiles(m_engine, window);
}

void MoodStore::saveAllMoods(const void* window)
{
    MoodFileCommands::SaveAllMoods(window);
}

void MoodStore::saveSelectedMoods(const std::vector<int>& rows, const void* window)
{
    MoodFileCommands::SaveSelectedMoods(rows, window);
}

// ---- What the moods and themes lists change ---------------------------------

QString MoodStore::cleanName(const QString& name)
{
    QString clean = name;
    for (QChar& c : clean) {
        const char16_t u = c.unicode();
        // Covers the control characters (tab and line breaks among them), delete, and the Unicode
        // line and paragraph separators, so a name stays on one line. Each character is replaced
        // singly and the length is kept: a carriage return plus line feed becomes two spaces.
        if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return clean;
}

void MoodStore::renameMood(int mood, const QString& name)
{
    // The count and the list of names are separate globals, so both are checked before the entry
    // is written.
    if (mood < 0 || mood >= Mood::NumMoods || mood >= Mood::Name.size())
        return;
    Mood::Name[mood] = cleanName(name);
    announceRowChanged(mood);
}

void MoodStore::renameTheme(int theme, const QString& name)
{
    // Theme 0 keeps its name. Adding moods, removing them, reordering and deleting themes also
    // leave theme 0 in place and start at 1.
    if (theme < 1 || theme >= themeCount())
        return;
    Mood::ThemeName[theme] = cleanName(name);
    Q_EMIT themeRenamed(theme, QPrivateSignal());
}

void MoodStore::setPlayTime(int mood, int seconds)
{
    if (mood < 0 || mood >= Mood::NumMoods || mood >= Mood::Set.rows())
        return;
    // Seconds are held between 0 and two hours: 9000 is stored as 7200 and -5 as 0.
    Mood::Set(mood, PlayTime) = std::clamp(seconds, 0, 7200);
    // The bar shows the playing mood's own time, whichever mood was edited;
    // a schedule row holding the timer keeps its own minimum.
    if (!m_engine.moodTimer.MoodTimerSaved && Mood::Num >= 0 && Mood::Num < Mood::Set.rows())
        m_engine.moodTimer.MoodTimerTotal = static_cast<int>(Mood::Set(Mood::Num, PlayTime));
    Q_EMIT playTimeChanged(mood, QPrivateSignal());
    Q_EMIT moodChanged(mood, QPrivateSignal());
}

bool MoodStore::timerMarked(int mood) const
{
    return Mood::InMoodTimerList(mood);
}

void MoodStore::sortTimerList()
{
    // Puts the marks in the order of the shown theme by swapping each marked mood into the next
    // slot k. Marks hold mood + 1: with the theme listing 4, 7, 2 and marks 3, 8, 5, mood 4 swaps
    // to the front and the result is 5, 8, 3. Marks for moods outside the theme end up behind the
    // sorted ones.
    std::vector<int>& marks = Mood::UserMoodNums;
    const int marked = std::clamp(Mood::NumUserMoods, 0, static_cast<int>(marks.size()));
    int k = 0;
    for (int m : themeMoods(Mood::ThemeNum)) {
        int position = -1;
        // A position below k is already settled, so a mood listed twice in the theme cannot
        // disturb it. Positions at or past the count are not valid marks.
        if (Mood::InMoodTimerList(m, position) && position >= k && position < marked) {
            std::swap(marks[static_cast<size_t>(k)], marks[static_cast<size_t>(position)]);
            ++k;
        }
    }
    // The playing mood's place in the list moved with the swaps.
    int playing = -1;
    Mood::UserMoodIndex = Mood::InMoodTimerList(Mood::Num, playing) ? playing : -1;
}

void MoodStore::setTimerMark(int mood, bool marked)
{
    // A mark that is already as asked returns here, which also spares a signal and a write of the
    // mood file.
    if (mood < 0 || mood >= Mood::NumMoods || marked == timerMarked(mood))
        return;
    std::vector<int>& marks = Mood::UserMoodNums;
    // Entries beyond the count mean nothing; they go before the list grows.
    marks.resize(static_cast<size_t>(std::clamp(Mood::NumUserMoods, 0, static_cast<int>(marks.size()))));
    if (marked) {
        // Marks are stored one higher than the mood number, so mood 0 is held as 1.
        marks.push_back(mood + 1);
    } else {
        marks.erase(std::remove(marks.begin(), marks.end(), mood + 1), marks.end());
    }
    // The count must be updated before the sort, which looks only at that many entries and would
    // otherwise pass over the mark just appended.
    Mood::NumUserMoods = static_cast<int>(marks.size());
    sortTimerList();
    Q_EMIT timerMarksChanged(QPrivateSignal());
    MoodsFile::SaveMoodsFile();
}

bool MoodStore::themeHolds(int theme, int mood) const
{
    return Mood::MoodInTheme(mood, theme);
}

bool MoodStore::setThemeOrder(int theme, const QList<int>& moods, const QObject* recordedBy)
{
    QList<int> before = themeMoods(theme);
    // A theme without moods has nothing to reorder, and a list of another length cannot be a
    // reordering.
    if (before.isEmpty() || moods.size() != before.size())
        return false;
    // Comparing sorted copies accepts only a rearrangement of the same moods, repeats included: 3,
    // 3, 5 is refused where the theme holds 3, 5, 5.
    QList<int> sortedBefore = before;
    QList<int> sortedAfter = moods;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    if (sortedBefore != sortedAfter)
        return false;
    // The order asked for is already there: this counts as success, but nothing is flagged for
    // saving or announced.
    if (before == moods)
        return true;
    // Written from column 1 on; the count in column 0 stays right because the number of moods is
    // the same.
    for (int k = 0; k < moods.size(); ++k)
        Mood::ThemeRef(theme, k + 1) = moods.at(k);
    if (theme == Mood::ThemeNum)
        refreshCurrentRow();
    PendingSaves::SaveMoods = true;
    Q_EMIT themeOrderChanged(theme, QPrivateSignal());
    Q_EMIT rowsRenumbered(Numbered::ThemeRows, recordedBy, QPrivateSignal());
    return true;
}

bool MoodStore::reorderThemes(const QList<int>& order, const QObject* recordedBy)
{
    // order.at(k) is the old number of the theme that moves to place k. Theme 0 must stay first,
    // so an order starting with anything else is refused.
    const int n = themeCount();
    if (order.size() != n || n < 1 || order.at(0) != 0)
        return false;
    // With exactly n entries, all in range and none repeated, the order names each theme once. All
    // of this is checked before the tables are touched, so a refused order changes nothing.
    std::vector<bool> seen(static_cast<size_t>(n), false);
    for (int t : order) {
        if (t < 0 || t >= n || seen[static_cast<size_t>(t)])
            return false;
        seen[static_cast<size_t>(t)] = true;
    }
    if (std::is_sorted(order.begin(), order.end()))
        return true; // every theme stays where it is
    // Copies are needed because the loop overwrites rows that later steps still read from.
    const QStringList names = Mood::ThemeName;
    const Array2D<int> refs = Mood::ThemeRef;
    int shown = Mood::ThemeNum;
    for (int k = 1; k < n; ++k) {
        // With order 0, 2, 3, 1, the themes All, A, B, C become All, B, C, A, and a shown theme 1
        // becomes 3.
        const int from = order.at(k);
        Mood::ThemeName[k] = names.at(from);
        for (int c = 0; c < refs.cols(); ++c)
            Mood::ThemeRef(k, c) = refs(from, c);
        // Mood::ThemeNum keeps its old value until the loop ends, so this compares old numbers
        // with old numbers.
        if (from == Mood::ThemeNum)
            shown = k;
    }
    Mood::ThemeNum = shown;
    PendingSaves::SaveMoods = true;
    Q_EMIT themesReordered(shown, QPrivateSignal());
    Q_EMIT rowsRenumbered(Numbered::Themes, recordedBy, QPrivateSignal());
    return true;
}

// ---- Theme commands -------------------------------------------------------------

int MoodStore::addTheme()
{
    // Counted as at least 1, so that the new theme does not land on place 0.
    const int n = std::max(themeCount(), 1);
    // Room for the count in column 0 plus one column for each mood, without narrowing a wider
    // table.
    const int cols = std::max(Mood::ThemeRef.cols(), Mood::NumMoods + 1);
    Mood::ThemeRef.redim(n + 1, cols);
    Mood::ThemeName.resize(n + 1);
    // The new theme goes right after the shown one: with theme 2 shown out of 5 it becomes number
    // 3, and the old 3 and 4 move to 4 and 5.
    const int at = std::clamp(Mood::ThemeNum, 0, n - 1) + 1;
    // Runs from the end downwards so that each row is copied before it is overwritten.
    for (int t = n; t > at; --t) {
        Mood::ThemeName[t] = Mood::ThemeName.at(t - 1);
        for (int c = 0; c < cols; ++c)
            Mood::ThemeRef(t, c) = Mood::ThemeRef(t - 1, c);
    }
    // The number in the name is the count before the addition, so the sixth theme is called New
    // Theme 5.
    Mood::ThemeName[at] = QStringLiteral("New Theme %1").arg(n);
    for (int c = 0; c < cols; ++c)
        Mood::ThemeRef(at, c) = 0;
    Mood::NumThemes = n + 1;
    Mood::ThemeNum = at;
    refreshCurrentRow();
    MoodsFile::SaveMoodsFile();
    Q_EMIT rowsRenumbered(Numbered::Themes, nullptr, QPrivateSignal());
    Q_EMIT themeShown(at, QPrivateSignal());
    return at;
}

bool MoodStore::deleteThemes(const QList<int>& themes)
{
    const int n = themeCount();
    QList<int> rows = themes;
    std::sort(rows.begin(), rows.end());
    // A theme named twice must be removed only once. The list being sorted, its first and last
    // entries suffice for the range check, and one bad number refuses the whole request.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty() || rows.first() < 1 || rows.last() >= n)
        return false;
    const int cols = Mood::ThemeRef.cols();
    int count = n;
    int shown = Mood::ThemeNum;
    int lowest = rows.first();
    // Works from the highest number down, so the lower numbers still to be deleted keep naming the
    // same themes. Deleting 2 and 4 of six first moves 5 to 4, then 3 and 4 to 2 and 3.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int num = *it;
        --count;
        for (int t = num; t < count; ++t) {
            Mood::ThemeName[t] = Mood::ThemeName.at(t + 1);
            for (int c = 0; c < cols; ++c)
                Mood::ThemeRef(t, c) = Mood::ThemeRef(t + 1, c);
        }
        // Follows the shown theme as the rows before it close up.
        if (num <= shown)
            --shown;
    }
    // The theme that moved into the lowest gap is shown. Deleting 2 and 4 of six shows the new 2;
    // deleting 4 and 5 leaves nothing at 4, so the followed number stands, and a shown 5 ends as
    // 3.
    if (lowest < count)
        shown = lowest;
    Mood::NumThemes = count;
    Mood::ThemeName.resize(count);
    Mood::ThemeRef.redim(count, cols);
    Mood::ThemeNum = std::clamp(shown, 0, count - 1);
    refreshCurrentRow();
    MoodsFile::SaveMoodsFile();
    Q_EMIT rowsRenumbered(Numbered::Themes, nullptr, QPrivateSignal());
    Q_EMIT themeShown(Mood::ThemeNum, QPrivateSignal());
    return true;
}

bool MoodStore::addToTheme(int mood, int theme)
{
    // Refuses a mood the theme already holds. On success only the table is changed: flagging the
    // save and telling the views is left to the caller, as pasteMoods does.
    if (theme < 1 || theme >= themeCount() || mood < 0 || mood >= Mood::NumMoods || Mood::MoodInTheme(mood, theme))
        return false;
    const int count = std::clamp(Mood::ThemeRef(theme, 0), 0, Mood::ThemeRef.cols() - 1);
    // The new entry needs column count + 1. A row of 4 columns holding 3 moods is full, so the
    // table grows to 5. This counts on redim keeping the existing cells.
    if (count + 1 >= Mood::ThemeRef.cols())
        Mood::ThemeRef.redim(Mood::ThemeRef.rows(), count + 2);
    Mood::ThemeRef(theme, count + 1) = mood;
    Mood::ThemeRef(theme, 0) = count + 1;
    return true;
}

QList<int> MoodStore::pasteMoods(const QList<int>& moods, int theme)
{
    // Returns only what was really added, so a caller can tell which moods are new to the theme:
    // pasting 3, 3, 9 where 9 is already listed returns just 3.
    QList<int> added;
    for (int m : moods)
        if (addToTheme(m, theme))
            added << m;
    if (!added.isEmpty())
        PendingSaves::SaveMoods = true;
    // Sent for a valid theme even when nothing was added.
    if (theme >= 1 && theme < themeCount())
        Q_EMIT themeShown(theme, QPrivateSignal());
    return added;
}

void MoodStore::saveMoodFile()
{
    MoodsFile::SaveMoodsFile();
}

void MoodStore::importDroppedFiles(const QList<QUrl>& files)
{
    MoodFileCommands::DroppedFiles(m_engine, files);
}

void MoodStore::importFiles(const QStringList& paths)
{
    MoodFileCommands::AddToFiles(m_engine, paths);
}

void MoodStore::switchMoodFile(const QString& path)
{
    MoodsFile::Switch2MoodFile(path);
}

// ---- Taking moods away -----------------------------------------------------------

int MoodStore::removeFromTheme(const QList<int>& moods, int theme, int fallbackTheme)
{
    if (theme < 1 || theme >= themeCount())
        return 0;
    const QList<int> before = themeMoods(theme);
    QList<int> kept;
    // Moods the theme does not hold have no effect, and the kept ones stay in their order.
    for (int m : before)
        if (!moods.contains(m))
            kept << m;
    const int removed = static_cast<int>(before.size() - kept.size());
    if (removed == 0)
        return 0;
    for (int k = 0; k < kept.size(); ++k)
        Mood::ThemeRef(theme, k + 1) = kept.at(k);
    // Cells beyond the new count still hold old numbers; they are ignored because themeMoods reads
    // only as far as this count.
    Mood::ThemeRef(theme, 0) = static_cast<int>(kept.size());
    // An emptied theme gives way to the fallback if that one exists; otherwise this theme becomes
    // the shown one, whichever was shown before.
    Mood::ThemeNum = kept.isEmpty() && fallbackTheme >= 0 && fallbackTheme < themeCount() ? fallbackTheme : theme;
    refreshCurrentRow();
    PendingSaves::SaveMoods = true;
    Q_EMIT rowsRenumbered(Numbered::ThemeRows, nullptr, QPrivateSignal());
    return removed;
}

int MoodStore::numberAfterDeleting(int mood, const QList<int>& deleted, int countBefore)
{
    // -1 stands both for a deleted mood and for a number that was not valid before the deletion.
    if (mood < 0 || mood >= countBefore || deleted.contains(mood))
        return -1;
    // A mood moves down by the number of deleted moods below it: with 2, 5 and 9 deleted, mood 7
    // becomes 5. The list must hold no repeats, or a deleted mood would be counted twice.
    const auto below = std::count_if(deleted.begin(), deleted.end(), [mood](int d) { return d < mood; });
    return mood - static_cast<int>(below);
}

namespace {

// Row r of a per-mood table takes row r + 1's values, up to the last row.
template <typename T>
void shiftRowsDown(Array2D<T>& table, int from)
{
    // The table keeps its height: taking row 1 out of A, B, C, D gives A, C, D, D, and the surplus
    // last row is left to the caller.
    for (int r = from; r + 1 < table.rows(); ++r)
        for (int c = 0; c < table.cols(); ++c)
            table(r, c) = table(r + 1, c);
}

void removeEntry(QStringList& list, int at)
{
    if (at >= 0 && at < list.size())
        list.removeAt(at);
}

// The mood the play goes on with when the playing mood is deleted: the
// first surviving mood after it in theme's list, else the last one before
// it; -1 when the theme keeps none of its moods or never listed it.
int successorIn(const QList<int>& theme, int playing, const QList<int>& deleted)
{
    // All numbers here are those before the deletion. In a theme of 4, 6, 1, 8 with 1 playing and
    // 1 and 8 deleted, nothing survives after 1, so the search turns back and finds 6.
    const auto at = theme.indexOf(playing);
    if (at < 0)
        return -1;
    for (auto k = at + 1; k < theme.size(); ++k)
        if (!deleted.contains(theme.at(k)))
            return theme.at(k);
    for (auto k = at - 1; k >= 0; --k)
        if (!deleted.contains(theme.at(k)))
            return theme.at(k);
    return -1;
}

} // namespace

// Chooses the mood to play on with while the old numbers still hold, takes the moods out, then
// translates every number kept elsewhere in this method. Only after the listeners have been told
// is a successor loaded and the file written. A request with a number out of range, or one that
// would delete every mood, is refused whole.
bool MoodStore::deleteMoods(const QList<int>& moods)
{
    const int countBefore = Mood::NumMoods;
    QList<int> doomed = moods;
    std::sort(doomed.begin(), doomed.end());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    if (doomed.isEmpty() || doomed.first() < 0 || doomed.last() >= countBefore || doomed.size() >= countBefore)
        return false;

    // The playing mood after the deletion, in the numbers before it.
    const int playing = Mood::Num;
    const bool playingDeleted = doomed.contains(playing);
    int next = playing;
    if (playingDeleted) {
        // Looks in the shown theme first, unless that is theme 0, then in theme 0, and last takes
        // the lowest surviving number. At least one mood survives, because the check above refuses
        // to delete them all, so next ends up valid.
        next = Mood::ThemeNum >= 1 ? successorIn(themeMoods(Mood::ThemeNum), playing, doomed) : -1;
        if (next < 0)
            next = successorIn(themeMoods(0), playing, doomed);
        if (next < 0) {
            for (int m = 0; m < countBefore && next < 0; ++m)
                if (!doomed.contains(m))
                    next = m;
        }
    }
    // With ten moods, 2 and 5 deleted and 6 chosen to play on, 7 becomes 5, and a stored 2 becomes
    // 4, the new number of mood 6.
    const auto renumbered = [&](int m) {
        const int after = numberAfterDeleting(m, doomed, countBefore);
        return after >= 0 ? after : numberAfterDeleting(next, doomed, countBefore);
    };

    // From the highest number down, so that the moods still to be deleted keep their numbers and
    // table rows while those above them close up.
    for (auto it = doomed.crbegin(); it != doomed.crend(); ++it) {
        const int m = *it;
        TimeOfDay::forgetMood(m);
        // The mood timer's list holds mood + 1.
        std::vector<int>& marks = Mood::UserMoodNums;
        marks.resize(static_cast<size_t>(std::clamp(Mood::NumUserMoods, 0, static_cast<int>(marks.size()))));
        marks.erase(std::remove(marks.begin(), marks.end(), m + 1), marks.end());
        // Marks of later moods follow them down: when mood 5 goes, the mark 9 for mood 8 becomes
        // 8, since mood 8 is now 7.
        for (int& mark : marks)
            if (mark > m + 1)
                --mark;
        Mood::NumUserMoods = static_cast<int>(marks.size());
        // The per-mood tables, the editor's soundfile settings with them.
        shiftRowsDown(Mood::Set, m);
        shiftRowsDown(Mood::SetTemp, m);
        shiftRowsDown(Mood::SoundfileSettings, m);
        removeEntry(Mood::Name, m);
        removeEntry(Mood::NameTemp, m);
        removeEntry(Mood::SoundFileList, m);
        removeEntry(Mood::SaveSoundFileList, m);
        std::vector<int>& rows = Mood::CurrentSoundfileRow;
        if (m < static_cast<int>(rows.size()))
            rows.erase(rows.begin() + m);
        // Every theme.
        for (int t = 0; t < themeCount(); ++t) {
            // A theme's entries are mood numbers too: 1, 5, 8 without mood 5 becomes 1, 7. The
            // list is a copy, written back together with its new count.
            QList<int> list = themeMoods(t);
            list.removeAll(m);
            for (int& entry : list)
                if (entry > m)
                    --entry;
            for (int k = 0; k < list.size(); ++k)
                Mood::ThemeRef(t, k + 1) = list.at(k);
            Mood::ThemeRef(t, 0) = static_cast<int>(list.size());
        }
        --Mood::NumMoods;
    }
    Mood::ReDimSettings(Mood::NumMoods);
    // One column for the count and one for each remaining mood: 8 moods need 9 columns. At least
    // one theme row is kept.
    Mood::ThemeRef.redim(std::max(Mood::NumThemes, 1), Mood::NumMoods + 1);

    // The numbers the engine keeps for later follow their moods; one that
    // named a deleted mood takes the mood that plays on.
    m_engine.play.theNextMood = renumbered(m_engine.play.theNextMood);
    m_engine.moodTimer.savedMoodNum = renumbered(m_engine.moodTimer.savedMoodNum);
    TimeOfDay::todMoodNum2Play = renumbered(TimeOfDay::todMoodNum2Play);
    // A surviving playing mood keeps playing under its new number; a
    // deleted one's successor is loaded below. Either way the number is
    // valid before anything reads it again.
    const int nowPlaying = renumbered(playing);
    Mood::Num = nowPlaying;
    int position = -1;
    Mood::UserMoodIndex = Mood::InMoodTimerList(Mood::Num, position) ? position : -1;
    refreshCurrentRow();
    // The schedule drops the deleted moods' rows and aims at its new first row.
    TimeOfDay::setNextEvent(false);

    // The deleted moods go out in their old numbers along with the old count, the two values
    // numberAfterDeleting needs to translate a number held elsewhere.
    Q_EMIT moodsDeleted(doomed, countBefore, QPrivateSignal());
    Q_EMIT rowsRenumbered({ Numbered::Moods, Numbered::ThemeRows }, nullptr, QPrivateSignal());
    // The engine is called after the signals, with the new number, so listeners connected directly
    // have renumbered before another mood starts.
    if (playingDeleted)
        m_engine.ChangeMood(nowPlaying);
    MoodsFile::SaveMoodsFile();
    Q_EMIT timerMarksChanged(QPrivateSignal());
    Q_EMIT themeShown(Mood::ThemeNum, QPrivateSignal());
    return true;
}

void MoodStore::restoreMoods(const QList<int>& moods, bool original)
{
    // The model restores rows of the shown theme: the moods' rows now.
    std::vector<int> rows;
    // Moods that the shown theme does not list have no row here and are skipped.
    for (int m : moods)
        if (const int row = rowInShownTheme(m); row >= 0)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    // The index of the last row, not the number of rows; -1 means there is none, and the model is
    // then not called.
    const int last = static_cast<int>(rows.size()) - 1;
    bool restored = false;
    if (last >= 0)
        restored = original ? Mood::RestoreOriginalSettings(rows, last) : Mood::RestoreSessionSettings(rows, last);
    // Each restored mood was announced as the model restored it.
    if (restored)
        Q_EMIT moodsReplaced(QPrivateSignal());
    MoodsFile::SaveMoodsFile();
}

// ---- Writing the rows -------------------------------------------------------------

void MoodStore::announceRowChanged(int mood)
{
    // A change to the playing mood also alters the text about what is playing, so it sends two
    // signals.
    Q_EMIT moodChanged(mood, QPrivateSignal());
    if (mood == Mood::Num)
        Q_EMIT nowPlayingChanged(QPrivateSignal());
}

void MoodStore::setValue(int mood, int column, double value)
{
    if (mood < 0 || mood >= Mood::NumMoods || !Mood::Set.contains(mood, column))
        return;
    double& cell = Mood::Set(mood, column);
    // NaN from a damaged file is never equal to itself: writing over it is a change.
    const bool changed = !(cell == value);
    cell = value;
    // A cell rewritten with the same value stays silent, so loading identical data does not set
    // off the views.
    if (!changed)
        return;
    // The instruments fill three neighbouring columns. A new key is announced only for the playing
    // mood, and changes in other columns are written without a signal from here.
    if (column >= Instrument && column < Instrument + 3)
        announceRowChanged(mood);
    else if (column == MusicalKey && mood == Mood::Num)
        Q_EMIT nowPlayingChanged(QPrivateSignal());
}

void MoodStore::renumberShared(Numbered table, const std::vector<int>& newOfOld, const QObject* recordedBy)
{
    // Only these two tables have their numbers stored in mood cells that this method knows how to
    // rewrite.
    if (table != Numbered::Scales && table != Numbered::NotePatterns)
        return;
    const int n = static_cast<int>(newOfOld.size());
    // newOfOld[k] is the new number of old entry k; if each entry maps to itself, nothing is
    // written or announced.
    bool moved = false;
    for (int k = 0; k < n && !moved; ++k)
        moved = newOfOld[static_cast<size_t>(k)] != k;
    if (!moved)
        return;
    // A mood names one scale but three note patterns, the latter in neighbouring columns.
    const int first = table == Numbered::Scales ? Scale : NotePattern;
    const int count = table == Numbered::Scales ? 1 : 3;
    // The second table is translated as well, otherwise values taken from it later would still use
    // the old numbers.
    for (Array2D<double>* cells : { &Mood::Set, &Mood::SetTemp }) {
        for (int m = 0; m < std::min(Mood::NumMoods, cells->rows()); ++m) {
            for (int c = first; c < first + count && c < cells->cols(); ++c) {
                const double v = (*cells)(m, c);
                // Written as a negated test so that NaN is skipped along with negative and too
                // large values; such cells keep what they hold. With newOfOld 0, 2, 1, a cell
                // holding 1 becomes 2.
                if (!(v >= 0 && v < n))
                    continue;
                (*cells)(m, c) = newOfOld[static_cast<size_t>(GlobalMethods::truncated(v))];
            }
        }
    }
    Q_EMIT rowsRenumbered(table, recordedBy, QPrivateSignal());
}

bool MoodStore::setSoundfileList(int mood, const QString& list)
{
    if (mood < 0 || mood >= Mood::NumMoods || mood >= Mood::SoundFileList.size())
        return false;
    // Returns false for an unchanged list as well as for a bad number, so true means that the list
    // was replaced and announced.
    if (Mood::SoundFileList.at(mood) == list)
        return false;
    Mood::SoundFileList[mood] = list;
    announceRowChanged(mood);
    return true;
}

void MoodStore::setRememberedSettings(int mood, int row, const QString& characters)
{
    // A place outside the table is ignored. The remembered settings are stored without a signal,
    // whether singly or as a whole table.
    if (Mood::SoundfileSettings.contains(mood, row))
        Mood::SoundfileSettings(mood, row) = characters;
}

void MoodStore::setRememberedSettingsTable(const Array2D<QString>& table)
{
    Mood::SoundfileSettings = table;
}

void MoodStore::setSoundfileRow(int mood, int row)
{
    std::vector<int>& rows = Mood::CurrentSoundfileRow;
    // The list has one entry per mood and deleteMoods shortens it along with the moods; a mood
    // beyond its end is ignored.
    if (mood >= 0 && mood < static_cast<int>(rows.size()))
        rows[static_cast<size_t>(mood)] = row;
}
