#include "model/mood_table.h"

#include "core/glimwaver_core.h"
#include "core/mood_store.h"
#include "engine/mood_sound.h"
#include "engine/volume_control.h"
#include "engine_rig.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_lists.h"
#include "moodfile/mood_file_layout.h"
#include "moodfile/mood_import.h"
#include "state/prefs_file_layout.h"
#include "state/text_file_values.h"

#include <numeric>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Records what reaches the table's owner and writes it as the model's own
// owner does, installed while it lives.
struct RecordingOwner final : MoodTableOwner {
    RecordingOwner() { Mood::setTableOwner(this); }
    ~RecordingOwner() override { Mood::setTableOwner(nullptr); }
    RecordingOwner(const RecordingOwner&) = delete;
    RecordingOwner& operator=(const RecordingOwner&) = delete;

    struct Cell {
        int mood;
        int column;
        double value;
    };
    void replaceTable(Mood::TableValues table) override
    {
        replaced.push_back(table.NumMoods);
        MoodTableOwner::replaceTable(std::move(table));
    }
    void setValue(int mood, int column, double value) override
    {
        cells.push_back({ mood, column, value });
        MoodTableOwner::setValue(mood, column, value);
    }
    void setPlayingMood(int mood) override
    {
        playing.push_back(mood);
        MoodTableOwner::setPlayingMood(mood);
    }
    void setPlayingRow(int row) override
    {
        rows.push_back(row);
        MoodTableOwner::setPlayingRow(row);
    }
    void setTimerList(std::vector<int> entries) override
    {
        timerLists.push_back(entries);
        MoodTableOwner::setTimerList(std::move(entries));
    }

    std::vector<int> replaced; // the mood count of each table handed over
    std::vector<Cell> cells;
    std::vector<int> playing;
    std::vector<int> rows;
    std::vector<std::vector<int>> timerLists;
};

QByteArray moodFileOf(const std::vector<int>& moods)
{
    return MoodFileLayout::Write(moods);
}

class MoodTableOwnerTest : public ::testing::Test {
protected:
    EngineTest::Rig rig;
    RecordingOwner owner;
};

// A read fills the table it is given and leaves the installed one alone;
// the one-argument read hands its table to the owner, once.
TEST_F(MoodTableOwnerTest, TheReaderFillsAValueAndHandsItOverOnce)
{
    const QByteArray file = moodFileOf({ 4, 7, 9 });
    const double cellBefore = Mood::Set(0, Tempo);
    const QString nameBefore = Mood::Name.at(0);

    Mood::TableValues table = Mood::tableValues();
    const MoodFileLayout::ReadResult result = MoodFileLayout::Read(file, table);
    ASSERT_FALSE(result.damaged) << result.damage.toStdString();
    EXPECT_EQ(table.NumMoods, 3);
    EXPECT_EQ(table.Name.at(0), Mood::Name.at(4));
    EXPECT_EQ(Mood::NumMoods, 37) << "the installed table changed during the read";
    EXPECT_EQ(Mood::Name.at(0), nameBefore);
    EXPECT_EQ(Mood::Set(0, Tempo), cellBefore);
    EXPECT_TRUE(owner.replaced.empty());

    const QString fourth = Mood::Name.at(4);
    MoodFileLayout::Read(file);
    EXPECT_EQ(owner.replaced, std::vector<int> { 3 });
    EXPECT_EQ(Mood::NumMoods, 3);
    EXPECT_EQ(Mood::Name.at(0), fourth);
}

// A file damaged before its moods keeps the table: nothing is handed over.
TEST_F(MoodTableOwnerTest, AReadThatKeepsTheTableHandsNothingOver)
{
    MoodFileLayout::Read(QByteArray("1.3\n0\n81\n"));
    EXPECT_TRUE(owner.replaced.empty());
    EXPECT_EQ(Mood::NumMoods, 37);
}

// An import merges into a copy of the table and hands it over once.
TEST_F(MoodTableOwnerTest, AnImportHandsItsMergedTableOverOnce)
{
    const QByteArray file = moodFileOf({ 2, 3 });
    Mood::Name[2] = QStringLiteral("Renamed Before The Import");
    const MoodImport::ParseOutcome parsed = MoodImport::Parse(file);
    ASSERT_TRUE(parsed.file.has_value()) << parsed.error.toStdString();
    const MoodImport::MergeResult merged = MoodImport::Merge(*parsed.file);
    EXPECT_EQ(merged.appended, 1);
    EXPECT_EQ(owner.replaced, std::vector<int> { 38 });
    EXPECT_EQ(Mood::NumMoods, 38);
}

// The engine's playing mood, its row and its levels go through the owner.
TEST_F(MoodTableOwnerTest, TheEngineWritesThePlayingMoodAndItsLevelsThroughTheOwner)
{
    MoodEngine& engine = rig.moodEngine;
    Mood::UserMoodNums = { 9, 6 };
    Mood::NumUserMoods = 2;
    engine.ChangeMood(5);
    EXPECT_EQ(owner.rows, std::vector<int> { Mood::MoodToRow(5, Mood::ThemeNum) });
    EXPECT_EQ(owner.playing, std::vector<int> { 5 });
    EXPECT_EQ(Mood::Num, 5);
    EXPECT_EQ(Mood::UserMoodIndex, 1) << "mood 5 is the second entry (6) of the mood timer's list";

    owner.cells.clear();
    engine.levels.SetVolume(1, 40, false);
    ASSERT_EQ(owner.cells.size(), 1U);
    EXPECT_EQ(owner.cells[0].mood, 5);
    EXPECT_EQ(owner.cells[0].column, InstrumentsVolume);
    EXPECT_EQ(Mood::Set(5, InstrumentsVolume), 40);

    owner.cells.clear();
    engine.levels.SetVolume(2, 30, true);
    EXPECT_EQ(owner.cells.size(), static_cast<size_t>(Mood::NumMoods));
    for (int m = 0; m < Mood::NumMoods; ++m)
        EXPECT_EQ(Mood::Set(m, SoundfilesVolume), 30) << m;
}

// The preferences' mood timer list reaches the owner once, whole.
TEST_F(MoodTableOwnerTest, ThePreferencesHandTheMoodTimerListOverOnce)
{
    Mood::UserMoodNums = { 3, 12, 7 };
    Mood::NumUserMoods = 3;
    MoodEngine written;
    const QByteArray file = PrefsFileLayout::Write(written);
    Mood::UserMoodNums.clear();
    Mood::NumUserMoods = 0;

    MoodEngine readInto;
    TextFileValues::TextLines stream(file);
    stream.take();
    PrefsFileLayout::ReadCurrent(stream, readInto);
    EXPECT_EQ(owner.timerLists, (std::vector<std::vector<int>> { { 3, 12, 7 } }));
    EXPECT_EQ(Mood::UserMoodNums, (std::vector<int> { 3, 12, 7 }));
    EXPECT_EQ(Mood::NumUserMoods, 3);
}

// With the core, its MoodStore is the owner: a level written by the engine
// lands in the table, and an instrument set through it is announced.
TEST(MoodTableOwnerOfTheCore, TheCoresStoreIsTheOwnerWhileItLives)
{
    EngineTest::Rig rig { EngineTest::WithoutSound {} };
    {
        GlimWaverCore core;
        EXPECT_EQ(&Mood::tableOwner(), &core.moods().tableOwner());
        int changed = 0;
        QObject::connect(
            &core.moods(), &MoodStore::moodChanged, &core.moods(), [&changed](int) { ++changed; });
        Mood::tableOwner().setValue(3, Instrument, Mood::Set(3, Instrument) == 5 ? 6 : 5);
        EXPECT_EQ(changed, 1);
        Mood::tableOwner().setValue(3, SoundfilesVolume, 12);
        EXPECT_EQ(Mood::Set(3, SoundfilesVolume), 12);
        EXPECT_EQ(changed, 1) << "a level is not announced";
    }
    MoodTableOwner* const fallback = &Mood::tableOwner();
    Mood::setTableOwner(nullptr);
    EXPECT_EQ(&Mood::tableOwner(), fallback) << "the core put the model's own owner back";
}

} // namespace
