#include "core/mood_store.h"

#include "core/engine_events.h"
#include "core/library_events.h"
#include "engine/mood_sound.h"
#include "engine/timing/mood_timer.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_library.h"
#include "model/mood_lists.h"
#include "moodfile/mood_file_commands.h"
#include "services/globals.h"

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
