#include "core/mood_store.h"

#include "core/engine_events.h"
#include "core/library_events.h"
#include "engine/mood_sound.h"
#include "engine/timing/mood_timer.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_generator.h"
#include "model/mood_library.h"
#include "model/mood_lists.h"
#include "moodfile/mood_file_commands.h"
#include "moodfile/mood_file.h"
#include "services/globals.h"
#include "services/pending_saves.h"

#include <algorithm>

MoodStore::MoodStore(EngineEvents& engine, LibraryEvents& library, QObject* parent)
    : QObject(parent)
{
    connect(&engine, &EngineEvents::MoodStarted, this, &MoodStore::currentMoodChanged);
    connect(&engine, &EngineEvents::KeyChanged, this, &MoodStore::nowPlayingChanged);
    connect(&engine, &EngineEvents::SoundfilesChanged, this, [this](int mood) {
        Q_EMIT moodChanged(mood);
        if (mood == Mood::Num)
            Q_EMIT nowPlayingChanged();
    });
    connect(&library, &LibraryEvents::RefreshMoodRowCells, this, &MoodStore::moodChanged);
    connect(&library, &LibraryEvents::SetupMoodsList, this, [this] { Q_EMIT moodsReset(); });
    connect(&library, &LibraryEvents::SetupThemesList, this, &MoodStore::themeShown);
    connect(&engine, &EngineEvents::ScheduleChanged, this, &MoodStore::scheduleChanged);
}

int MoodStore::count() const
{
    return Mood::NumMoods;
}

QString MoodStore::name(int mood) const
{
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

MoodChange MoodStore::setCurrentMood(int mood)
{
    if (mood < 0 || mood >= Mood::NumMoods)
        return {};
    const MoodChange change { Mood::Num, mood };
    MoodSound::ChangeMood(mood);
    return change;
}

void MoodStore::stepMood(int step, int mode)
{
    MoodSound::selectMood(step, mode);
}

void MoodStore::announceAdded(int countBefore)
{
    for (int m = countBefore; m < Mood::NumMoods; ++m)
        Q_EMIT moodAdded(m);
}

void MoodStore::newMood(QWidget* window)
{
    const int before = Mood::NumMoods;
    Mood::NewMood(window);
    announceAdded(before);
}

void MoodStore::createMood(QWidget* window)
{
    // The sheet adds its mood through addGeneratedMood, which announces it.
    Mood::Create(window);
}

bool MoodStore::addGeneratedMood(const QString& name, int speed, int feeling, int impression)
{
    if (name.isEmpty())
        return false;
    const int before = Mood::NumMoods;
    Mood::MoodAttributes attributes;
    attributes.speed = speed;
    attributes.feeling = feeling;
    attributes.impression = impression;
    const Mood::GeneratedMood mood = Mood::MakeAMood(attributes);
    Mood::AddaMood(name, Mood::libraryHooks().HighlightedMoodRow(), mood.values, mood.soundfileList);
    Mood::Created = Mood::NumMoods > before;
    announceAdded(before);
    return Mood::Created;
}

void MoodStore::checkForNewMoods()
{
    const int before = Mood::NumMoods;
    Mood::check4newMoodsSetup();
    announceAdded(before);
}

void MoodStore::resetAll(QWidget* window)
{
    Mood::ResetAll(window);
}

void MoodStore::undo(const MoodChange& change)
{
    if (change.before >= 0 && change.before != change.after)
        setCurrentMood(change.before);
}

int MoodStore::themeCount() const
{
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
    const int count = std::min(Mood::ThemeRef(theme, 0), Mood::ThemeRef.cols() - 1);
    for (int k = 1; k <= count; ++k)
        moods.append(Mood::ThemeRef(theme, k));
    return moods;
}

int MoodStore::rowInShownTheme(int mood) const
{
    return Mood::MoodToRow(mood, Mood::ThemeNum);
}

void MoodStore::showTheme(int theme)
{
    if (theme < 0 || theme >= themeCount())
        return;
    Mood::ThemeNum = theme;
    Mood::currentMoodRow = Mood::MoodToRow(Mood::Num, theme);
    Q_EMIT shownThemeChanged(theme);
}

MoodChange MoodStore::stepMood(int step)
{
    const int before = Mood::Num;
    MoodSound::selectMood(step, 1);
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
    Mood::currentMoodRow = Mood::MoodToRow(Mood::Num, Mood::ThemeNum);
}

int MoodStore::playTime(int mood) const
{
    if (mood < 0 || mood >= Mood::Set.rows())
        return 0;
    return static_cast<int>(Mood::Set(mood, PlayTime));
}

QString MoodStore::soundfileList(int mood) const
{
    return MoodSound::SoundFileList.value(mood);
}

int MoodStore::markedCount() const
{
    return Mood::NumUserMoods;
}

std::array<QString, 3> MoodStore::nowPlayingLine1(const MoodTexts::SleepWakeTimes& times) const
{
    return MoodTexts::InfoLine1(times);
}

std::array<QString, 3> MoodStore::nowPlayingLine2(const MoodTexts::SleepWakeTimes& times) const
{
    return MoodTexts::InfoLine2(times);
}

QString MoodStore::instrumentsText(int mood) const
{
    return mood >= 0 && mood < count() ? MoodTexts::getInstrumentNameString(mood) : QString();
}

QString MoodStore::soundfilesText(int mood) const
{
    return mood >= 0 && mood < count() ? MoodTexts::FormatSoundfiles(soundfileList(mood), true) : QString();
}

QStringList MoodStore::scheduleColumn(const QDateTime& now) const
{
    return MoodTexts::MoodsListScheduleColumn(now);
}

void MoodStore::newMoodFile(QWidget* window)
{
    Mood::SaveNewMoodFile(window);
}

void MoodStore::openMoodFile(QWidget* window)
{
    Mood::OpenMoodFile(window);
}

void MoodStore::addMoodFiles(QWidget* window)
{
    Mood::AddMoodFiles(window);
}

void MoodStore::saveAllMoods(QWidget* window)
{
    Mood::SaveAllMoods(window);
}

void MoodStore::saveSelectedMoods(const std::vector<int>& rows, QWidget* window)
{
    Mood::SaveSelectedMoods(rows, window);
}

// ---- What the moods and themes lists change ---------------------------------

QString MoodStore::cleanName(const QString& name)
{
    QString clean = name;
    for (QChar& c : clean) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return clean;
}

void MoodStore::renameMood(int mood, const QString& name)
{
    if (mood < 0 || mood >= Mood::NumMoods || mood >= Mood::Name.size())
        return;
    Mood::Name[mood] = cleanName(name);
    Q_EMIT moodChanged(mood);
    if (mood == Mood::Num)
        Q_EMIT nowPlayingChanged();
}

void MoodStore::renameTheme(int theme, const QString& name)
{
    if (theme < 1 || theme >= themeCount())
        return;
    Mood::ThemeName[theme] = cleanName(name);
    Q_EMIT themeRenamed(theme);
}

void MoodStore::setPlayTime(int mood, int seconds)
{
    if (mood < 0 || mood >= Mood::NumMoods || mood >= Mood::Set.rows())
        return;
    Mood::Set(mood, PlayTime) = std::clamp(seconds, 0, 7200);
    // The bar shows the playing mood's own time, whichever mood was edited;
    // a schedule row holding the timer keeps its own minimum.
    if (!MoodSound::MoodTimerSaved && Mood::Num >= 0 && Mood::Num < Mood::Set.rows())
        MoodSound::MoodTimerTotal = static_cast<int>(Mood::Set(Mood::Num, PlayTime));
    Q_EMIT playTimeChanged(mood);
    Q_EMIT moodChanged(mood);
}

bool MoodStore::timerMarked(int mood) const
{
    return Mood::InMoodTimerList(mood);
}

void MoodStore::sortTimerList()
{
    std::vector<int>& marks = Mood::UserMoodNums;
    const int marked = std::clamp(Mood::NumUserMoods, 0, static_cast<int>(marks.size()));
    int k = 0;
    for (int m : themeMoods(Mood::ThemeNum)) {
        int position = -1;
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
    if (mood < 0 || mood >= Mood::NumMoods || marked == timerMarked(mood))
        return;
    std::vector<int>& marks = Mood::UserMoodNums;
    // Entries beyond the count mean nothing; they go before the list grows.
    marks.resize(static_cast<size_t>(std::clamp(Mood::NumUserMoods, 0, static_cast<int>(marks.size()))));
    if (marked) {
        marks.push_back(mood + 1);
    } else {
        marks.erase(std::remove(marks.begin(), marks.end(), mood + 1), marks.end());
    }
    Mood::NumUserMoods = static_cast<int>(marks.size());
    sortTimerList();
    Q_EMIT timerMarksChanged();
    MoodsFile::SaveMoodsFile();
}

bool MoodStore::themeHolds(int theme, int mood) const
{
    return Mood::MoodInTheme(mood, theme);
}

bool MoodStore::setThemeOrder(int theme, const QList<int>& moods)
{
    QList<int> before = themeMoods(theme);
    if (before.isEmpty() || moods.size() != before.size())
        return false;
    QList<int> sortedBefore = before;
    QList<int> sortedAfter = moods;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    if (sortedBefore != sortedAfter)
        return false;
    if (before == moods)
        return true;
    for (int k = 0; k < moods.size(); ++k)
        Mood::ThemeRef(theme, k + 1) = moods.at(k);
    if (theme == Mood::ThemeNum)
        refreshCurrentRow();
    PendingSaves::SaveMoods = true;
    Q_EMIT themeOrderChanged(theme);
    return true;
}

bool MoodStore::reorderThemes(const QList<int>& order)
{
    const int n = themeCount();
    if (order.size() != n || n < 1 || order.at(0) != 0)
        return false;
    std::vector<bool> seen(static_cast<size_t>(n), false);
    for (int t : order) {
        if (t < 0 || t >= n || seen[static_cast<size_t>(t)])
            return false;
        seen[static_cast<size_t>(t)] = true;
    }
    const QStringList names = Mood::ThemeName;
    const Array2D<int> refs = Mood::ThemeRef;
    int shown = Mood::ThemeNum;
    for (int k = 1; k < n; ++k) {
        const int from = order.at(k);
        Mood::ThemeName[k] = names.at(from);
        for (int c = 0; c < refs.cols(); ++c)
            Mood::ThemeRef(k, c) = refs(from, c);
        if (from == Mood::ThemeNum)
            shown = k;
    }
    Mood::ThemeNum = shown;
    PendingSaves::SaveMoods = true;
    Q_EMIT themesReordered(shown);
    return true;
}
