#include "model/mood_tables.h"
#include "mood_file_fixture.h"
#include "services/pending_saves.h"
#include "state/program_folders.h"

#include <QFileInfo>

namespace {

using MoodFileChoiceTest = MoodFileTest;

TEST_F(MoodFileChoiceTest, StartUpChoosesTheStoredFileOrFallsBackToTheDefault)
{
    enum Stored { None, Deleted, OtherType, MoodFile, MacMoodFile };
    struct Case {
        const char* what;
        Stored stored;
        bool defaultExists;
        bool readsStored;
    };
    const Case cases[] = {
        { "first run", None, false, false },
        { "stored file deleted", Deleted, true, false },
        { "stored file not a mood file", OtherType, false, false },
        { "stored mood file", MoodFile, true, true },
        { "stored mood file without extension", MacMoodFile, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mood::InitMoods(37);
        QDir(ProgramFolders::GlimWaverPrefsPath).removeRecursively();
        hooks.labels.clear();
        if (c.defaultExists) {
            QDir().mkpath(ProgramFolders::GlimWaverPrefsPath);
            ASSERT_TRUE(QFile::copy(fixture("version_1_0.glwv"), MoodsFile::DefaultMoodFilePath()));
        }
        switch (c.stored) {
        case None:
            MoodFileName::MoodsFileName.clear();
            break;
        case Deleted:
            MoodFileName::MoodsFileName = dir.filePath("Deleted.glwv");
            break;
        case OtherType:
            MoodFileName::MoodsFileName = copyOf("small_v13.glwv", "Moods.txt");
            break;
        case MoodFile:
            MoodFileName::MoodsFileName = copyOf("small_v13.glwv");
            break;
        case MacMoodFile:
            MoodFileName::MoodsFileName = copyOf("small_v13.glwv", "Old Moods");
            break;
        }
        const QString stored = MoodFileName::MoodsFileName;

        MoodsFile::GetMoodsNameAndFile();

        if (c.readsStored) {
            EXPECT_EQ(MoodFileName::MoodsFileName, stored);
            EXPECT_EQ(Mood::Name.at(0), "Evening Rain");
        } else {
            EXPECT_EQ(MoodFileName::MoodsFileName, MoodsFile::DefaultMoodFilePath());
            EXPECT_EQ(Mood::Name.at(0), c.defaultExists ? "Old Chimes" : "Bells at Evening");
            EXPECT_EQ(hooks.labels, QStringList { "File: \"GlimWaver Moods\"" });
        }
    }
}

TEST_F(MoodFileChoiceTest, SwitchWithoutAFileDoesNothing)
{
    MoodsFile::Switch2MoodFile(QString());
    EXPECT_TRUE(hooks.log.isEmpty());
    EXPECT_EQ(modelHooks.beeps, 0);
}

TEST_F(MoodFileChoiceTest, SwitchToWhatIsNoMoodFileOnlyBeeps)
{
    MoodFileName::MoodsFileName = dir.filePath("Current.glwv");
    for (const QString& path : { dir.filePath("Missing.glwv"), copyOf("small_v13.glwv", "Moods.txt") }) {
        modelHooks.beeps = 0;
        MoodsFile::Switch2MoodFile(path);
        EXPECT_EQ(modelHooks.beeps, 1);
        EXPECT_TRUE(hooks.log.isEmpty());
        EXPECT_EQ(MoodFileName::MoodsFileName, dir.filePath("Current.glwv"));
        EXPECT_EQ(Mood::NumMoods, 37);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("Current.glwv")));
    }
}

TEST_F(MoodFileChoiceTest, SwitchSavesTheOldFileAndPlaysTheNewOneMuted)
{
    Mood::InitMoods(37);
    hooks.log.clear();
    MoodFileName::MoodsFileName = dir.filePath("Current.glwv");
    QFile::remove(MoodFileName::MoodsFileName);
    PendingSaves::SaveMoods = true;
    const QString next = copyOf("small_v13.glwv");

    MoodsFile::Switch2MoodFile(next);

    EXPECT_EQ(lines(dir.filePath("Current.glwv")).mid(0, 4),
        (QStringList { "1.3", "37", "81", "Bells at Evening" }));
    EXPECT_FALSE(PendingSaves::SaveMoods);
    EXPECT_EQ(MoodFileName::MoodsFileName, next);
    EXPECT_EQ(Mood::Name.at(0), "Evening Rain");
    // The editor is told after the new mood plays (an open one reloads; a
    // closed one ignores it) and before the sound comes back.
    EXPECT_EQ(hooks.log,
        (QStringList { "MuteMasterVol(1)", "scheduleRowsRead", "LoadSynth(2)", "SetMood(1)",
            "moodTableReplaced", "MuteMasterVol(0)" }));
    EXPECT_EQ(hooks.labels.last(), "File: \"small_v13.glwv\"");
}

TEST_F(MoodFileChoiceTest, SwitchIsRefusedWhenTheOldFileCannotBeSaved)
{
    const QString current = writeFile("Current.glwv", "1.3\n");
    QFile::setPermissions(current, QFile::ReadOwner);
    MoodFileName::MoodsFileName = current;
    PendingSaves::SaveMoods = true;

    MoodsFile::Switch2MoodFile(copyOf("small_v13.glwv"));

    EXPECT_EQ(hooks.sleeps, (std::vector<int> { 100, 100, 100, 100 }));
    EXPECT_EQ(hooks.log, (QStringList { "MuteMasterVol(1)", "MuteMasterVol(0)" }));
    EXPECT_EQ(modelHooks.beeps, 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).startsWith("Can't save the mood file \"Current.glwv\"."));
    EXPECT_TRUE(messages.at(0).contains("small_v13.glwv"));
    EXPECT_TRUE(PendingSaves::SaveMoods);
    EXPECT_EQ(MoodFileName::MoodsFileName, current);
    EXPECT_EQ(Mood::Name.at(0), "Bells at Evening");
    EXPECT_EQ(bytes(current), "1.3\n");
}

TEST_F(MoodFileChoiceTest, MoodFileTest)
{
    EXPECT_TRUE(MoodsFile::IsMoodFile(copyOf("small_v13.glwv", "Upper.GLWV")));
    EXPECT_TRUE(MoodsFile::IsMoodFile(copyOf("version_1_0.glwv", "Mac Moods")));
    EXPECT_FALSE(MoodsFile::IsMoodFile(writeFile("Notes", "Shopping\n2\n81\n")));
    EXPECT_FALSE(MoodsFile::IsMoodFile(copyOf("small_v13.glwv", "Moods.txt")));
    EXPECT_FALSE(MoodsFile::IsMoodFile(dir.path()));
    EXPECT_FALSE(MoodsFile::IsMoodFile(QString()));
}

} // namespace
