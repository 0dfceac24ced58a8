/*
 * Checks which mood file the program ends up with, at start-up and when the user switches to
 * another. GetMoodsNameAndFile tries the stored name and falls back to the default path, while
 * Switch2MoodFile reads the chosen file first and only then saves the old one and takes over. The
 * hooks record mutes, loads, labels and pauses in order, so the tests can check the sequence as
 * well as the result. A refused file must leave the current name, the mood table and the files on
 * disk as they were.
 */
#include "model/mood_tables.h"
#include "mood_file_fixture.h"
#include "services/pending_saves.h"
#include "state/program_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <vector>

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
        // Clears away a default file left by the round before, so that one exists only in the
        // cases that ask for it.
        QDir(ProgramFolders::GlimWaverPrefsPath).removeRecursively();
        hooks.labels.clear();
        if (c.defaultExists) {
            QDir().mkpath(ProgramFolders::GlimWaverPrefsPath);
            // The default file's first mood is \"Old Chimes\", unlike the built-in \"Bells at
            // Evening\", so the name checked below tells whether the file was read or the built-in
            // moods stayed.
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
            // The contents are those of a good mood file, so only the extension can be the reason
            // to turn it down.
            MoodFileName::MoodsFileName = copyOf("small_v13.glwv", "Moods.txt");
            break;
        case MoodFile:
            MoodFileName::MoodsFileName = copyOf("small_v13.glwv");
            break;
        case MacMoodFile:
            MoodFileName::MoodsFileName = copyOf("small_v13.glwv", "Old Moods");
            break;
        }
        // Kept before the call, which replaces the name with the default path when it falls back.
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
    switchTo(QString());
    EXPECT_TRUE(hooks.log.isEmpty());
    EXPECT_EQ(modelHooks.beeps, 0);
}

TEST_F(MoodFileChoiceTest, SwitchToWhatIsNoMoodFileOnlyBeeps)
{
    MoodFileName::MoodsFileName = dir.filePath("Current.glwv");
    for (const QString& path : { dir.filePath("Missing.glwv"), copyOf("small_v13.glwv", "Moods.txt") }) {
        modelHooks.beeps = 0;
        switchTo(path);
        EXPECT_EQ(modelHooks.beeps, 1);
        EXPECT_TRUE(hooks.log.isEmpty());
        EXPECT_EQ(MoodFileName::MoodsFileName, dir.filePath("Current.glwv"));
        EXPECT_EQ(Mood::NumMoods, 37);
        // The current file was not on disk before, so its absence shows that the refused switch
        // did not save the moods either.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("Current.glwv")));
    }
}

TEST_F(MoodFileChoiceTest, SwitchSavesTheOldFileAndPlaysTheNewOneMuted)
{
    Mood::InitMoods(37);
    hooks.log.clear();
    MoodFileName::MoodsFileName = dir.filePath("Current.glwv");
    // With the file gone from disk, what is read from it below can only have been written by the
    // switch.
    QFile::remove(MoodFileName::MoodsFileName);
    PendingSaves::SaveMoods = true;
    const QString next = copyOf("small_v13.glwv");

    switchTo(next);

    // A mood file starts with its version, the number of moods, the number of settings for each
    // and then the first mood's name. These are the old moods, so the save came before the new
    // table replaced them.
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

// The chosen file is read on the file work's thread while the program goes
// on: the switch comes only once it is read whole, and a reading given up (a
// quit) changes nothing, on disk or in the program.
TEST_F(MoodFileChoiceTest, ASwitchComesOnceTheFileIsReadAndOneGivenUpChangesNothing)
{
    const QString current = dir.filePath("Night.glwv");
    MoodFileName::MoodsFileName = current;
    ASSERT_TRUE(MoodsFile::SaveMoodsFile());
    const QByteArray saved = bytes(current);
    const QString next = copyOf("small_v13.glwv");
    hooks.log.clear();

    // Called directly instead of through switchTo, which returns with the switch already done, so
    // that the state can be looked at while the reading is still under way.
    MoodsFile::Switch2MoodFile(next);
    EXPECT_TRUE(FileWork::Busy());
    EXPECT_EQ(MoodFileName::MoodsFileName, current);
    FileWork::StopAll();
    QCoreApplication::processEvents(); // what the work posted, if anything, is dropped

    EXPECT_FALSE(FileWork::Busy());
    EXPECT_EQ(MoodFileName::MoodsFileName, current);
    EXPECT_EQ(Mood::NumMoods, 37);
    EXPECT_EQ(Mood::Name.at(0), "Bells at Evening");
    EXPECT_TRUE(hooks.log.isEmpty()) << "nothing muted, saved or played: "
                                     << qPrintable(hooks.log.join(", "));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(bytes(current), saved);
    EXPECT_EQ(modelHooks.beeps, 0);
}

// What Open Mood File may be given that is no mood file it can read.
struct UnreadableMoodFile {
    const char* name;
    QByteArray contents;
    const char* why; // what the message says of it
};

// Makes its damaged samples by cutting a good file short. They still begin with a valid version
// line, so they must be told apart from a file of another kind and get a different reason in the
// message.
std::vector<UnreadableMoodFile> unreadableMoodFiles(const QByteArray& present)
{
    const QList<QByteArray> lines = present.split('\n');
    // Splitting takes the line breaks out, so they are put back, the last one included: each cut
    // falls at the end of a whole line.
    const auto firstLines = [&lines](int n) { return lines.mid(0, n).join('\n') + '\n'; };
    return {
        { "notes.glwv", "Shopping: milk, eggs, bread and tea.\n", "it is not a GlimWaver mood file" },
        { "empty.glwv", "", "it is empty" },
        { "cut.glwv", firstLines(100), "it is damaged" },
        { "cut-at-a-marker.glwv", firstLines(249), "it is damaged" },
    };
}

TEST_F(MoodFileChoiceTest, SwitchToAFileItCannotReadLeavesBothFilesAsTheyAre)
{
    const QString current = dir.filePath("Night.glwv");
    MoodFileName::MoodsFileName = current;
    ASSERT_TRUE(MoodsFile::SaveMoodsFile());
    const QByteArray saved = bytes(current);
    for (const UnreadableMoodFile& c : unreadableMoodFiles(bytes(fixture("small_v13.glwv")))) {
        SCOPED_TRACE(c.name);
        const QString chosen = writeFile(c.name, c.contents);
        // Listed after the chosen file is written, so that file belongs to the expected names and
        // only a later change shows.
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);
        hooks.log.clear();
        messages.clear();
        modelHooks.beeps = 0;

        switchTo(chosen);

        EXPECT_EQ(bytes(chosen), c.contents);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), filesBefore) << "no file renamed or made";
        EXPECT_EQ(MoodFileName::MoodsFileName, current);
        EXPECT_EQ(bytes(current), saved);
        EXPECT_TRUE(hooks.log.isEmpty())
            << "nothing muted, read or played: " << qPrintable(hooks.log.join(", "));
        EXPECT_EQ(Mood::NumMoods, 37);
        EXPECT_EQ(modelHooks.beeps, 1);
        // Stops on a wrong count, because the checks below take the first message.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(
            messages.at(0).startsWith(QStringLiteral("The mood file \"%1\" can't be opened.").arg(c.name)))
            << qPrintable(messages.at(0));
        EXPECT_TRUE(messages.at(0).contains(c.why)) << qPrintable(messages.at(0));
        EXPECT_TRUE(messages.at(0).contains("\"Night.glwv\" stays the current mood file"))
            << qPrintable(messages.at(0));

        // The next save goes to the current file, and only there.
        Mood::Name[0] = QStringLiteral("Saved after %1").arg(c.name);
        ASSERT_TRUE(MoodsFile::SaveMoodsFile());
        EXPECT_EQ(lines(current).at(3), Mood::Name.at(0));
        EXPECT_EQ(bytes(chosen), c.contents);
        // The bytes in saved were taken once, before the loop, so the old name is put back and
        // saved again; otherwise the next round's comparison with them would fail.
        Mood::Name[0] = QStringLiteral("Bells at Evening");
        ASSERT_TRUE(MoodsFile::SaveMoodsFile());
    }
}

// The command line names a file at start-up as the preferences name the
// last one: one that cannot be read as a mood file is left as it is, and the
// program's own mood file is read.
TEST_F(MoodFileChoiceTest, StartUpLeavesAStoredFileItCannotReadAsItIs)
{
    for (const UnreadableMoodFile& c : unreadableMoodFiles(bytes(fixture("small_v13.glwv")))) {
        SCOPED_TRACE(c.name);
        // Puts the built-in moods back for each round, so the name checked below does not depend
        // on the file before.
        Mood::InitMoods(37);
        messages.clear();
        const QString stored = writeFile(c.name, c.contents);
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);
        MoodFileName::MoodsFileName = stored;

        MoodsFile::GetMoodsNameAndFile();

        EXPECT_EQ(bytes(stored), c.contents);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), filesBefore);
        EXPECT_EQ(MoodFileName::MoodsFileName, MoodsFile::DefaultMoodFilePath());
        EXPECT_EQ(Mood::Name.at(0), "Bells at Evening");
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(
            messages.at(0).startsWith(QStringLiteral("The mood file \"%1\" can't be opened.").arg(c.name)))
            << qPrintable(messages.at(0));
        EXPECT_TRUE(messages.at(0).contains(c.why)) << qPrintable(messages.at(0));
    }
}

// The new file is good, but the old one is read-only and has changes waiting. Switching anyway
// would lose those changes, so the old file stays current and the moods stay in memory.
TEST_F(MoodFileChoiceTest, SwitchIsRefusedWhenTheOldFileCannotBeSaved)
{
    const QString current = writeFile("Current.glwv", "1.3\n");
    QFile::setPermissions(current, QFile::ReadOwner);
    MoodFileName::MoodsFileName = current;
    PendingSaves::SaveMoods = true;

    switchTo(copyOf("small_v13.glwv"));

    EXPECT_EQ(hooks.sleeps, (std::vector<int> { 100, 100, 100, 100 }));
    // The sound is muted before the save is tried, so the refusal has to bring it back; nothing is
    // loaded or played in between.
    EXPECT_EQ(hooks.log, (QStringList { "MuteMasterVol(1)", "MuteMasterVol(0)" }));
    EXPECT_EQ(modelHooks.beeps, 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).startsWith("Can't save the mood file \"Current.glwv\"."));
    EXPECT_TRUE(messages.at(0).contains("small_v13.glwv"));
    // Still set, so the changes go on waiting for a later save.
    EXPECT_TRUE(PendingSaves::SaveMoods);
    EXPECT_EQ(MoodFileName::MoodsFileName, current);
    EXPECT_EQ(Mood::Name.at(0), "Bells at Evening");
    EXPECT_EQ(bytes(current), "1.3\n");
}

// A known extension counts in either case and a foreign one rules a file out whatever it holds.
// Without an extension the contents decide: \"Notes\" has plausible numbers in its second and
// third lines, but no version in its first. A folder and an empty path are no mood files.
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
