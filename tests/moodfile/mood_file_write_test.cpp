/*
 * Saves the mood tables and checks the resulting file line by line, then checks what a save that
 * can't be completed leaves behind. The format is positional, so most tests work out an index from
 * the fixed part at the top or look up a numbered marker with blockStart, and compare a slice of
 * lines. The tables, the file name and the flag for unsaved moods are global state: a test changes
 * them first, calls SaveMoodsFile and then reads both the file and the flag.
 */
#include "mood_file_fixture.h"

#include "model/mood_lists.h"
#include "moodfile/mood_file_layout.h"
#include "services/safe_files.h"

#include "../file_faults.h"
#include "model/mood_tables.h"
#include "services/pending_saves.h"
#include "state/program_folders.h"
#include "state/status_label.h"

#include <QFileInfo>

#include <unistd.h>

#include <cerrno>
#include <numeric>
#include <optional>

namespace {

const QString kMarker = QStringLiteral("-MoreData-");

// Index of the first line of block k (the line after the k-th marker line).
qsizetype blockStart(const QStringList& lines, int k)
{
    // Counts markers from 1, so block 1 starts after the first marker. Two markers in a row make
    // an empty block, and the index returned is then that of the next marker line.
    int seen = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i) == kMarker && ++seen == k)
            return i + 1;
    }
    // There is no block k. Callers use the result as an index without checking it, so they may ask
    // just for blocks that the file is known to have.
    return -1;
}

QStringList numbers(int from, int to)
{
    QStringList list;
    for (int k = from; k <= to; ++k)
        list << QString::number(k);
    return list;
}

using MoodFileWriteTest = MoodFileTest;

TEST_F(MoodFileWriteTest, BuiltinTableBeginsWithTheKnownLines)
{
    MoodFileName::MoodsFileName = dir.filePath("Built-in.glwv");
    PendingSaves::SaveMoods = true;
    ASSERT_TRUE(MoodsFile::SaveMoodsFile());

    const QStringList written = lines(MoodFileName::MoodsFileName);
    const QStringList expected = lines(fixture("builtin_first_lines.txt"));
    ASSERT_EQ(expected.size(), 85);
    EXPECT_EQ(written.mid(0, expected.size()), expected);
    // A save that succeeds clears the flag; the failing saves further down must leave it set.
    EXPECT_FALSE(PendingSaves::SaveMoods);
    EXPECT_EQ(MoodFileName::MoodsFilenameDisplayable, "Built-in.glwv");
    EXPECT_EQ(hooks.labels, QStringList { "File: \"Built-in.glwv\"" });
}

TEST_F(MoodFileWriteTest, BuiltinTableLayout)
{
    MoodFileName::MoodsFileName = dir.filePath("Built-in.glwv");
    ASSERT_TRUE(MoodsFile::SaveMoodsFile());
    const QStringList l = lines(MoodFileName::MoodsFileName);

    // After the 37 x 82 mood lines: 32 favourites, the current mood, an empty
    // mood-timer list, the picture-timer group, then six themes.
    const qsizetype after = 3 + 37 * 82;
    // Three header lines come first, then 82 lines for each mood, its name and 81 values, so the
    // favourites start at index 3 + 3034 = 3037.
    EXPECT_EQ(l.mid(after, 32), QStringList(32, "0"));
    // Read in order: current mood 0, no timer moods, four lines for the picture timer, six themes,
    // current theme 0, then "All Moods" with its 37 members, of which the first three are
    // compared.
    EXPECT_EQ(l.mid(after + 32, 13),
        (QStringList { "0", "0", "1", "0", "0", "0", "6", "0", "All Moods", "37", "0", "1", "2" }));
    // blockStart gives the line after the marker, so one back is the marker itself and two back is
    // the last line of the themes.
    EXPECT_EQ(l.at(blockStart(l, 1) - 2), "25"); // the last member of "Melancholy"

    // Thirteen markers in runs of 1, 1, 1, 2, 3, 1, 1, 3.
    QList<int> runs;
    // Neighbouring markers are counted as one run, which shows where blocks are empty. The runs
    // add up to 13, so a marker lost or added anywhere changes the list.
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (l.at(i) != kMarker)
            continue;
        if (i > 0 && l.at(i - 1) == kMarker)
            ++runs.last();
        else
            runs << 1;
    }
    EXPECT_EQ(runs, (QList<int> { 1, 1, 1, 2, 3, 1, 1, 3 }));

    const qsizetype schedule = blockStart(l, 8);
    // The first two lines are the last row and the last column, not counts: -1 stands for no rows
    // at all and 3 for four columns.
    EXPECT_EQ(l.mid(schedule, 4), (QStringList { "-1", "3", "0", kMarker }));
    const qsizetype patterns = blockStart(l, 9);
    // 21 is the last index, so there are 22 patterns with a name and a pattern line each: 1 + 44
    // lines put the next marker at offset 45.
    EXPECT_EQ(l.at(patterns), "21");
    EXPECT_EQ(l.at(patterns + 45), kMarker);
    const qsizetype retired = blockStart(l, 10);
    // Again a last index, 36 for 37 moods, followed by three values for each mood: 37 x 3 = 111
    // lines.
    EXPECT_EQ(l.at(retired), "36");
    EXPECT_EQ(l.mid(retired + 1, 111), QStringList(111, "0"));
    EXPECT_EQ(l.mid(retired + 112), (QStringList { "0", kMarker, kMarker, kMarker, "0" }));

    const qsizetype scales = blockStart(l, 3);
    EXPECT_EQ(l.at(scales), "19");
    EXPECT_EQ(l.at(scales + 2), "3");
    // A mood without soundfiles keeps the whole no-file list in block 2 and block 5.
    const qsizetype firstSoundfiles = blockStart(l, 2) + 1;
    // Block 2 has one line ahead of its lines for the moods, hence the + 1 above. Block 5 isn't
    // looked at in this loop.
    for (int m = 0; m < 37; ++m) {
        if (Mood::SoundFileList.at(m) == "123456789012[no file]")
            EXPECT_EQ(l.at(firstSoundfiles + m), "123456789012[no file]");
        else
            EXPECT_FALSE(l.at(firstSoundfiles + m).contains(QChar(14)));
    }
}

TEST_F(MoodFileWriteTest, SubsetRenumbersThemesAndSchedule)
{
    // The rows name moods 5, 7 and 2, but just 5 and 2 are saved. Column 1 carries 1000 + row, so
    // the output shows which rows survived: 1000 and 1002 do, 1001 goes with mood 7.
    ScheduleTable::schedule.redim(3, 4);
    const int moods[] = { 5, 7, 2 };
    for (int row = 0; row < 3; ++row) {
        ScheduleTable::schedule(row, 0) = moods[row];
        ScheduleTable::schedule(row, 1) = QString::number(1000 + row);
        ScheduleTable::schedule(row, 2) = 86400;
        ScheduleTable::schedule(row, 3) = 0;
    }
    // Mood 12 isn't in the subset, so the file can't name it as the current mood and gets 0
    // instead.
    Mood::Num = 12;
    Mood::UserMoodNums = { 6, 30 };
    Mood::NumUserMoods = 2;
    MoodFileName::MoodsFileName = dir.filePath("Two.glwv");
    ASSERT_TRUE(MoodsFile::SaveMoodsFile({ 5, 2 }));
    const QStringList l = lines(MoodFileName::MoodsFileName);

    EXPECT_EQ(l.mid(0, 4), (QStringList { "1.3", "2", "81", Mood::Name.at(5) }));
    EXPECT_EQ(l.at(3 + 82), Mood::Name.at(2));
    const qsizetype after = 3 + 2 * 82 + 32;
    EXPECT_EQ(l.mid(after, 3), (QStringList { "0", "2", "6" })); // current mood 0; the timer list as it is
    // Offset 8 skips the current mood, the timer count, its two moods and the four picture lines.
    // Mood 5 is now 0 and mood 2 is 1. A theme that loses its members stays in the file with a
    // count of 0, so the number of themes is still 6.
    EXPECT_EQ(l.mid(after + 8, 18),
        (QStringList { "6", "0", "All Moods", "2", "0", "1", "Meditative", "0", "Spiritual", "1", "1",
            "Relaxing", "0", "Chimes & Bells", "1", "0", "Melancholy", "0" }));
    const qsizetype schedule = blockStart(l, 8);
    // Last row 1 and last column 3, then the two surviving rows with their moods renumbered to 0
    // and 1, and one closing line.
    EXPECT_EQ(l.mid(schedule, 11),
        (QStringList { "1", "3", "0", "1000", "86400", "0", "1", "1002", "86400", "0", "0" }));
    EXPECT_EQ(l.mid(blockStart(l, 10), 8), (QStringList { "1", "0", "0", "0", "0", "0", "0", "0" }));
    EXPECT_TRUE(hooks.labels.isEmpty()); // only the save of every mood names the file
}

TEST_F(MoodFileWriteTest, AllMoodsOutOfOrderWriteTheSubsetForm)
{
    std::vector<int> reversed(37);
    // Filling from the back gives 36, 35, down to 0, so the old mood m is written at position 36 -
    // m.
    std::iota(reversed.rbegin(), reversed.rend(), 0);
    Mood::Num = 3;
    MoodFileName::MoodsFileName = dir.filePath("Reversed.glwv");
    ASSERT_TRUE(MoodsFile::SaveMoodsFile(reversed));
    const QStringList l = lines(MoodFileName::MoodsFileName);
    EXPECT_EQ(l.at(3), Mood::Name.at(36));
    const qsizetype currentMood = 3 + 37 * 82 + 32;
    // Mood 3 is in the list and would be at position 33, yet the subset form still writes 0 here.
    EXPECT_EQ(l.at(currentMood), "0");
    EXPECT_EQ(l.mid(currentMood + 8, 39), (QStringList { "All Moods", "37" } + numbers(0, 36)));
    const qsizetype chimes = l.indexOf("Chimes & Bells");
    // Members keep their order within the theme and only their numbers change: 36, 33, 31 and 29
    // are the old moods 0, 3, 5 and 7.
    EXPECT_EQ(l.mid(chimes, 6), (QStringList { "Chimes & Bells", "4", "36", "33", "31", "29" }));
}

TEST_F(MoodFileWriteTest, LineBreaksInTextsDoNotShiftTheLines)
{
    // A raw line break inside a name would push the lines after it down by one, and a reader that
    // goes by position would take each for its neighbour. The save puts a space in its place, and
    // reading the file back has to give 37 moods without a message.
    Mood::Name[0] = "Two\nLines";
    Mood::ThemeName[1] = "Cr\rLf";
    MoodFileName::MoodsFileName = dir.filePath("Breaks.glwv");
    ASSERT_TRUE(MoodsFile::SaveMoodsFile());
    const QStringList l = lines(MoodFileName::MoodsFileName);
    EXPECT_EQ(l.at(3), "Two Lines");
    EXPECT_TRUE(l.contains("Cr Lf"));
    MoodsFile::GetMoodsFile(MoodFileName::MoodsFileName);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(Mood::NumMoods, 37);
}

TEST_F(MoodFileWriteTest, LockedFileIsLeftAloneAfterFourWaits)
{
    const QString path = writeFile("Locked.glwv", "old contents\n");
    // Only the file is read-only. Its folder stays writable, so a rename over the file would still
    // go through, and the refusal has to come from a look at the file itself.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
    MoodFileName::MoodsFileName = path;
    PendingSaves::SaveMoods = true;

    EXPECT_FALSE(MoodsFile::SaveMoodsFile());
    EXPECT_EQ(hooks.sleeps, (std::vector<int> { 100, 100, 100, 100 }));
    EXPECT_EQ(bytes(path), "old contents\n");
    EXPECT_TRUE(PendingSaves::SaveMoods);
}

TEST_F(MoodFileWriteTest, ReplacesTheFileByRenamingANewOne)
{
    // The old file is never emptied in place: a second name for it still
    // holds the old contents, and no temporary file is left behind.
    const QString path = writeFile("Moods.glwv", "old contents\n");
    ASSERT_EQ(
        ::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("old")).constData()), 0);
    MoodFileName::MoodsFileName = path;
    ASSERT_TRUE(MoodsFile::SaveMoodsFile());
    EXPECT_EQ(bytes(dir.filePath("old")), "old contents\n");
    EXPECT_TRUE(bytes(path).startsWith("1.3\n37\n81\n"));
    // Hidden files are listed too, so a temporary file with a leading dot would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList { "Moods.glwv", "old" }));
}

TEST_F(MoodFileWriteTest, EmptyNameWritesTheDefaultFile)
{
    PendingSaves::SaveMoods = true;
    // No name has been set in this test. The save fills in the default path itself, and that name
    // stays in place for later saves.
    ASSERT_TRUE(MoodsFile::SaveMoodsFile());
    EXPECT_EQ(MoodFileName::MoodsFileName, MoodsFile::DefaultMoodFilePath());
    EXPECT_TRUE(QFileInfo::exists(QDir(ProgramFolders::GlimWaverPrefsPath).filePath("GlimWaver Moods")));
    EXPECT_EQ(hooks.labels, QStringList { "File: \"GlimWaver Moods\"" });
}

TEST_F(MoodFileWriteTest, NothingToWriteWithoutMoods)
{
    Mood::NumMoods = 0;
    Mood::ReDimSettings(0);
    MoodFileName::MoodsFileName = dir.filePath("None.glwv");
    // Having nothing to write counts as success, so a caller doesn't take it for a failed save,
    // but no empty file is created.
    EXPECT_TRUE(MoodsFile::SaveMoodsFile());
    EXPECT_FALSE(QFileInfo::exists(MoodFileName::MoodsFileName));
    EXPECT_TRUE(hooks.labels.isEmpty());
}

} // namespace

TEST_F(MoodFileWriteTest, AfterAFatalFailureTheFileStaysAsItWas)
{
    MoodFileName::MoodsFileName = writeFile(QStringLiteral("Mine.glwv"), "before\n");
    PendingSaves::SaveMoods = true;
    ErrorReporter::DispErrorMsg(QStringLiteral("somewhere"), QStringLiteral("something broke"));
    // Makes sure that the report above really put the program into its failed state; without that,
    // the refusal below would prove nothing.
    ASSERT_TRUE(ErrorReporter::QuitOnError());
    errors.clear(); // the report itself is expected here

    EXPECT_FALSE(MoodsFile::SaveMoodsFile());
    EXPECT_EQ(bytes(MoodFileName::MoodsFileName), QByteArray("before\n"));
}

namespace {

using MoodFileSaveFaultTest = MoodFileTest;

// A save that fails keeps the old file byte for byte and the moods marked as
// changed, and says so once, naming the file and the reason.
TEST_F(MoodFileSaveFaultTest, FailedSaveKeepsTheOldFileAndTheChange)
{
    struct Case {
        const char* name;
        rlim_t fileSizeLimit; // 0: none
        int syncError; // 0: the real sync
        const char* reasonPart;
    };
    // The size limit of 4096 bytes is passed while writing, since the mood lines alone number over
    // 3000 with at least two bytes each. The other case writes everything and fails only at the
    // sync, so both stages have to leave the old file in place.
    const Case cases[] = {
        { "disk full while writing", 4096, 0, "large" },
        { "disk full at the sync", 0, ENOSPC, "No space" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const QByteArray original = QByteArray("old contents\n").repeated(100);
        const QString path = writeFile("Moods.glwv", original);
        MoodFileName::MoodsFileName = path;
        if (c.syncError != 0)
            SafeFiles::setSyncCall([error = c.syncError](int) {
                errno = error;
                return -1;
            });
        PendingSaves::SaveMoods = true;
        // Two attempts in a row, because an unsaved change is tried again later and the user
        // shouldn't get the same message each time. The limit lives for one attempt only, so the
        // last save of the case runs without it.
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::optional<FileSizeLimit> limit;
            if (c.fileSizeLimit != 0)
                limit.emplace(c.fileSizeLimit);
            EXPECT_FALSE(MoodsFile::SaveMoodsFile());
        }
        // An empty function brings back the real sync. It has to happen before the save at the end
        // of the case, which is expected to succeed.
        SafeFiles::setSyncCall({});
        EXPECT_EQ(bytes(path), original);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "Moods.glwv" });
        EXPECT_TRUE(PendingSaves::SaveMoods);
        ASSERT_EQ(messages.size(), 1) << "told once, not at every retry";
        EXPECT_TRUE(messages.at(0).contains("Moods.glwv"));
        EXPECT_TRUE(messages.at(0).contains(c.reasonPart, Qt::CaseInsensitive)) << qPrintable(messages.at(0));

        EXPECT_TRUE(MoodsFile::SaveMoodsFile());
        EXPECT_FALSE(PendingSaves::SaveMoods);
        EXPECT_TRUE(bytes(path).startsWith("1.3\n37\n81\n"));
    }
}

TEST_F(MoodFileSaveFaultTest, AConfigFolderThatIsAFileIsAFailedSave)
{
    // Puts a plain file where the settings folder belongs. Its parent is created first, because
    // otherwise the file couldn't be opened for writing.
    QDir(ProgramFolders::GlimWaverPrefsPath).removeRecursively();
    QDir().mkpath(QFileInfo(ProgramFolders::GlimWaverPrefsPath).absolutePath());
    QFile plain(ProgramFolders::GlimWaverPrefsPath);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a folder");
    plain.close();
    PendingSaves::SaveMoods = true;
    EXPECT_FALSE(MoodsFile::SaveMoodsFile());
    EXPECT_TRUE(PendingSaves::SaveMoods);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains("GlimWaver Moods")) << qPrintable(messages.at(0));
    QFile::remove(ProgramFolders::GlimWaverPrefsPath);
}

} // namespace
