#include "mood_file_fixture.h"

#include "../ordinary_account.h"
#include "../watched_fifo.h"
#include "model/mood_column.h"
#include "model/mood_lists.h"
#include "model/mood_tables.h"
#include "moodfile/mood_file_layout.h"
#include "services/pending_saves.h"
#include "services/safe_files.h"
#include "state/pictures.h"
#include "state/program_folders.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Line numbers (from 0) of some counts in small_v13.glwv.
constexpr int kMoodCountLine = 1;
constexpr int kParameterCountLine = 2;
constexpr int kTimerCountLine = 200;
constexpr int kPictureCountLine = 205;
constexpr int kThemeCountLine = 206;
constexpr int kMemberCountLine = 209;
constexpr int kChannelVolumeLine = 216;
constexpr int kScaleCountLine = 229;
constexpr int kNoteCountLine = 232;
constexpr int kPauseMeanLine = 252;
constexpr int kScheduleRowLine = 271;
constexpr int kScheduleColumnLine = 272;
constexpr int kPatternLine = 279;
constexpr int kRetiredLine = 285;

const QString kSeparator = QString(QChar(14));

class MoodFileReadTest : public MoodFileTest {
protected:
    // The small fixture with line `index` replaced.
    QString variant(int index, const QString& value)
    {
        QStringList l = lines(fixture("small_v13.glwv"));
        l[index] = value;
        return writeFile("Variant.glwv", (l.join('\n') + '\n').toUtf8());
    }
};

TEST_F(MoodFileReadTest, ReadsEveryValueOfAPresentFile)
{
    ScheduleTable::timerOn = false;
    const QString path = copyOf("small_v13.glwv");
    MoodsFile::GetMoodsFile(path);

    // The two moods of the file, then the nine later built-in moods it lacks.
    ASSERT_EQ(Mood::NumMoods, 11);
    EXPECT_EQ(Mood::Name.mid(0, 3), (QStringList { "Evening Rain", "Morning Fog (Fjällsjö)", "Rainy Day" }));
    EXPECT_EQ(Mood::Name.at(10), "Bamboo Forest");
    EXPECT_EQ(Mood::Set(0, ModulationPeriod + 1), 2.5);
    EXPECT_EQ(Mood::Set(0, PitchBendAmount), -2);
    EXPECT_EQ(Mood::Set(1, InstrumentsVolume), 55.5);
    EXPECT_EQ(Mood::Set(1, NoteTime), 1200.25);
    EXPECT_EQ(Mood::Set(1, NotePattern + 2), 1);
    for (int m = 0; m < 2; ++m)
        for (int c = 0; c < kMoodColumns; ++c)
            EXPECT_EQ(Mood::SetTemp(m, c), Mood::Set(m, c)) << m << " " << c;
    EXPECT_EQ(Mood::NameTemp.at(1), "Morning Fog (Fjällsjö)");

    EXPECT_EQ(MoodFileExtras::Favorites[0], 7);
    EXPECT_EQ(MoodFileExtras::Favorites[31], 3);
    EXPECT_EQ(Mood::Num, 1);
    EXPECT_EQ(Mood::UserMoodNums, std::vector<int> { 2 });
    EXPECT_EQ(Mood::NumUserMoods, 1);
    EXPECT_EQ(Pictures::SceneTimeOld, 45);

    EXPECT_EQ(Mood::NumThemes, 2);
    EXPECT_EQ(Mood::ThemeNum, 1);
    EXPECT_EQ(Mood::ThemeName, (QStringList { "All Moods", "Foggy Mornings ☁" }));
    EXPECT_EQ(Mood::ThemeRef(0, 0), 11);
    EXPECT_EQ(Mood::ThemeRef(0, 11), 10);
    EXPECT_EQ(Mood::ThemeRef(1, 0), 1);
    EXPECT_EQ(Mood::ThemeRef(1, 1), 1);

    const EngineFileSettings engine = hooks.engineFileSettings();
    EXPECT_EQ(engine.synthNum, 2);
    EXPECT_EQ(engine.synthName, "FluidR3 GM");
    EXPECT_EQ(engine.soundFolderPath, "/home/user/Sounds");
    EXPECT_TRUE(engine.soundfileChgAll);
    EXPECT_TRUE(engine.volumesChangeAll);

    EXPECT_EQ(MoodTables::NumScales, 2);
    EXPECT_EQ(Mood::ScaleName, (QStringList { "Major", "Pentatonic" }));
    for (int k = 0; k <= 7; ++k)
        EXPECT_EQ(Mood::ScaleNotes(0, k), (std::array { 7, 0, 2, 4, 5, 7, 9, 11 })[k]);
    EXPECT_EQ(Mood::ScaleNotes(1, 0), 5);
    EXPECT_EQ(Mood::ScaleKeySigma, 2);
    EXPECT_EQ(Mood::notePatternName, (QStringList { "Up and Down", "Rest Between" }));
    EXPECT_EQ(Mood::notePattern, (QStringList { "1, 2, 3, 2", "1, r" }));
    EXPECT_TRUE(Mood::useBPM);

    const QString listA = "ABCDEFGHIJKLRain.aiff" + kSeparator + "MNOPQRSTUVWXSurf.aiff";
    EXPECT_EQ(Mood::SoundFileList.at(0), listA);
    EXPECT_EQ(Mood::SaveSoundFileList.at(0), listA);
    EXPECT_EQ(Mood::SoundFileList.at(1), "123456789012[no file]");

    ASSERT_EQ(ScheduleTable::schedule.rows(), 1);
    EXPECT_EQ(ScheduleTable::schedule(0, 0), QVariant(1));
    EXPECT_EQ(ScheduleTable::schedule(0, 1), QVariant(QString("3786825600")));
    EXPECT_EQ(ScheduleTable::schedule(0, 3), QVariant(QString("300")));
    EXPECT_TRUE(ScheduleTable::timerOn);

    EXPECT_TRUE(std::all_of(Mood::CurrentSoundfileRow.begin(), Mood::CurrentSoundfileRow.end(),
        [](int row) { return row == -1; }));
    EXPECT_EQ(MoodFileName::MoodsFilenameDisplayable, "small_v13.glwv");
    EXPECT_EQ(hooks.labels, QStringList { "File: \"small_v13.glwv\"" });
    EXPECT_EQ(hooks.log, (QStringList { "scheduleRowsRead" }));
    EXPECT_EQ(modelHooks.themesLists, std::vector<int> { 1 });
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(MoodFileReadTest, WritingWhatWasReadGivesTheSameFile)
{
    const QByteArray original = bytes(fixture("small_v13.glwv"));
    EXPECT_FALSE(MoodFileLayout::Read(original).damaged);
    // The picture-timer group is read past, never taken: the preferences own it.
    EXPECT_EQ(Pictures::SceneChangeMode, 1);
    Pictures::SceneChangeMode = 2;
    EXPECT_EQ(MoodFileLayout::Write({ 0, 1 }), original);
}

TEST_F(MoodFileReadTest, BuiltinTableSurvivesWriteReadWrite)
{
    MoodFileName::MoodsFileName = dir.filePath("First.glwv");
    ASSERT_TRUE(MoodsFile::SaveMoodsFile());
    const Array2D<double> before = Mood::Set;
    Mood::InitMoods(3);
    MoodsFile::GetMoodsFile(MoodFileName::MoodsFileName);
    EXPECT_EQ(Mood::NumMoods, 37);
    EXPECT_EQ(Mood::Set, before);
    EXPECT_EQ(Mood::SetTemp, before);
    MoodFileName::MoodsFileName = dir.filePath("Second.glwv");
    ASSERT_TRUE(MoodsFile::SaveMoodsFile());
    EXPECT_EQ(bytes(dir.filePath("Second.glwv")), bytes(dir.filePath("First.glwv")));
}

// What the program writes reads back as itself, also after a damaged file:
// this one's theme count gives the built-in moods, which name the built-in
// scales, and then its scale list, one scale cut short, takes their place.
// The moods are brought within the file's list before the first save, so the
// next start neither changes them nor the file at its own save.
TEST_F(MoodFileReadTest, TheCopySavedOfADamagedFileReadsBackAsItself)
{
    QDir().mkpath(ProgramFolders::GlimWaverPrefsPath);
    const QString path = MoodsFile::DefaultMoodFilePath();
    ASSERT_TRUE(QFile::copy(fixture("damaged_scales_after_builtin_moods_v13.glwv"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    MoodsFile::GetMoodsNameAndFile();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains("is damaged")) << qPrintable(messages.at(0));
    ASSERT_TRUE(MoodsFile::SaveMoodsFile());
    const QByteArray saved = bytes(path);

    resetTables(); // the next start
    MoodsFile::GetMoodsNameAndFile();
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('\n'));
    ASSERT_TRUE(MoodsFile::SaveMoodsFile());
    EXPECT_EQ(bytes(path), saved);
    QFile::remove(path + ".damaged");
}

// Values a file may hold but no mood can use are brought within their
// ranges as they are read (the import shares this check); the rest of the
// mood is read as it stands.
TEST_F(MoodFileReadTest, ValuesOutOfRangeAreBroughtWithinRange)
{
    const double huge = 2147483647.0;
    struct Case {
        int column;
        double stored;
        double read;
    };
    const Case cases[] = {
        { Scale, 99, double(MoodTables::NumScales - 1) },
        { NotePattern + 1, 99, double(Mood::notePattern.size() - 1) },
        { Instrument, 9999, 128 },
        { Instrument + 2, -5, 1 },
        { PauseTime, huge, 100000000 },
        { NoteTime + 1, -huge, 0 },
        { MaxNotes, huge, 16 },
        { OctaveRange + 2, 0, 1 },
        { Tempo, 11, 10 },
        { Pan + 1, 64, 64 },
    };
    for (const Case& c : cases)
        Mood::Set(2, c.column) = c.stored;
    const QByteArray file = MoodFileLayout::Write({ 0, 1, 2 });
    Mood::InitMoods(37);
    const MoodFileLayout::ReadResult result = MoodFileLayout::Read(file);
    EXPECT_FALSE(result.damaged);
    EXPECT_EQ(result.limitedValues, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(Mood::Set(2, c.column), c.read);
        EXPECT_EQ(Mood::SetTemp(2, c.column), c.read);
    }
    EXPECT_EQ(Mood::Name.at(2), Mood::NameTemp.at(2));
}

TEST_F(MoodFileReadTest, LaterBlocksChangeTheTableButNotTheAsLoadedCopy)
{
    QStringList l = lines(fixture("small_v13.glwv"));
    l[kChannelVolumeLine] = "81";
    l[kPauseMeanLine] = "1501";
    MoodsFile::GetMoodsFile(writeFile("Changed.glwv", (l.join('\n') + '\n').toUtf8()));
    EXPECT_EQ(Mood::Set(0, RelativeVolume), 81);
    EXPECT_EQ(Mood::SetTemp(0, RelativeVolume), 80);
    EXPECT_EQ(Mood::Set(0, PauseTime), 1501);
    EXPECT_EQ(Mood::SetTemp(0, PauseTime), 1500);
}

TEST_F(MoodFileReadTest, MoodTimerEntriesNamingNoMoodAreDropped)
{
    QStringList l = lines(fixture("small_v13.glwv"));
    l[kTimerCountLine] = "1";
    l[kTimerCountLine + 1] = "40";
    MoodsFile::GetMoodsFile(writeFile("Stale.glwv", (l.join('\n') + '\n').toUtf8()));
    EXPECT_TRUE(Mood::UserMoodNums.empty());
    EXPECT_EQ(Mood::NumUserMoods, 0);
}

TEST_F(MoodFileReadTest, Version10)
{
    MoodFileExtras::MoodTimeOld = 600;
    Pictures::SceneCount = 2;
    Pictures::SceneTime = { 2, 60, 90 };
    MoodsFile::GetMoodsFile(copyOf("version_1_0.glwv"));

    ASSERT_EQ(Mood::NumMoods, 11);
    EXPECT_EQ(Mood::Name.mid(0, 2), (QStringList { "Old Chimes", "Old Rain" }));
    // The program numbers lose their bank and stay within 1..128.
    EXPECT_EQ(Mood::Set(0, Instrument), 5);
    EXPECT_EQ(Mood::Set(0, Instrument + 1), 128);
    EXPECT_EQ(Mood::Set(0, Instrument + 2), 1);
    // Columns 6, 8 and 14 keep built-in mood 0's values.
    EXPECT_EQ(Mood::Set(0, OldNoteMethod), 3);
    EXPECT_EQ(Mood::Set(0, OldTimingMethod), 1);
    EXPECT_EQ(Mood::Set(0, InstrumentsVolume), 50);
    EXPECT_EQ(Mood::Set(0, BaseOctave), 2);
    EXPECT_NE(Mood::Set(1, OldNoteMethod), 77);
    // No marker 1: the oldest files' settings are filled in.
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(Mood::Set(m, PlaySoundfiles), 1);
        EXPECT_EQ(Mood::Set(m, PlayTime), 600);
        EXPECT_EQ(Mood::Set(m, PlayInstruments), 1);
    }
    EXPECT_EQ(Mood::SetTemp(0, PlayTime), 45);
    EXPECT_EQ(Pictures::SceneTime, (std::vector<int> { 2, 30, 30 }));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MoodFileReadTest, OldFileEndingAfterItsMoodsGivesTheBuiltinMoods)
{
    MoodFileExtras::MoodTimeOld = 900;
    const QStringList l = lines(fixture("version_1_0.glwv"));
    MoodsFile::GetMoodsFile(writeFile("Short.glwv", (l.mid(0, 3 + 2 * 82).join('\n') + '\n').toUtf8()));
    ASSERT_EQ(Mood::NumMoods, 37);
    EXPECT_EQ(Mood::Name.at(0), "Bells at Evening");
    EXPECT_EQ(Mood::NumThemes, 6);
    for (int m = 0; m < 37; ++m)
        EXPECT_EQ(Mood::Set(m, PlayTime), 900);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MoodFileReadTest, MissingMarker7ConvertsPlayTimesFromMinutes)
{
    ScheduleTable::timerOn = true;
    MoodsFile::GetMoodsFile(copyOf("version_1_2_no_marker7.glwv"));
    EXPECT_EQ(Mood::Set(0, PlayTime), 7200);
    EXPECT_EQ(Mood::Set(1, PlayTime), 300);
    EXPECT_EQ(Mood::ScaleName, QStringList { "Only One" });
    EXPECT_EQ(hooks.engineFileSettings().synthName, "Old Synth");
    EXPECT_EQ(Mood::notePattern.size(), 22); // block 9 was not read
    EXPECT_EQ(ScheduleTable::schedule.rows(), 0);
    EXPECT_FALSE(ScheduleTable::timerOn);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MoodFileReadTest, MissingMarker10RebuildsThePerInstrumentColumns)
{
    MoodsFile::GetMoodsFile(copyOf("version_1_2_no_marker10.glwv"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Mood::Set(0, TimingVariation + i), 25);
        EXPECT_EQ(Mood::Set(0, VolumeVariation + i), 15);
        EXPECT_EQ(Mood::Set(0, MaxNotes + i), 3); // (8 + 1) / 3
        EXPECT_EQ(Mood::Set(1, MaxNotes + i), 16);
        EXPECT_EQ(Mood::Set(0, NoteMethod + i), 2);
        EXPECT_EQ(Mood::Set(0, TimingMethod + i), 3);
        // One pattern per mood before 1.29; the file's 1 names no pattern
        // of its one-pattern list and is brought within it.
        EXPECT_EQ(Mood::Set(0, NotePattern + i), 0);
    }
    EXPECT_EQ(Mood::Set(0, PlayTime), 600);
    EXPECT_EQ(Mood::notePattern, QStringList { "1, 2, 3" });
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MoodFileReadTest, Version129TakesTheOneNotePatternPerMood)
{
    MoodsFile::GetMoodsFile(copyOf("version_1_29.glwv"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Mood::Set(0, NotePattern + i), 1);
        EXPECT_EQ(Mood::Set(0, MaxNotes + i), 1); // marker 10 is there: the file's own columns
    }
    EXPECT_EQ(Mood::SetTemp(0, NotePattern), 0);
    EXPECT_EQ(Mood::notePatternName, (QStringList { "Steps", "Leaps" }));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MoodFileReadTest, DamagedFileIsSetAsideWithOneMessage)
{
    struct Case {
        const char* name;
        QByteArray contents;
        bool tableKept;
    };
    const Case cases[] = {
        { "Cut.glwv", bytes(fixture("damaged_cut_v13.glwv")), false },
        { "Empty.glwv", QByteArray(), true },
        { "Text.glwv", "Dear diary,\n2\n81\n", true },
        { "NoMoods.glwv", "1.3\n0\n81\n", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetTables();
        const QString path = writeFile(c.name, c.contents);
        MoodsFile::GetMoodsFile(path);

        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(bytes(path + ".damaged"), c.contents);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.at(0).contains(QString(c.name) + ".damaged")) << qPrintable(messages.at(0));
        if (c.tableKept) {
            EXPECT_EQ(Mood::NumMoods, 37);
            EXPECT_EQ(Mood::Name.at(0), "Bells at Evening");
        } else {
            EXPECT_EQ(Mood::Name.mid(0, 2), (QStringList { "Evening Rain", "Morning Fog (Fjällsjö)" }));
        }
        QFile::remove(path + ".damaged");
    }
}

// A file the user chose is never renamed, even when the read finds damage:
// it stays under its name, byte for byte, and no save writes over it.
TEST_F(MoodFileReadTest, DamagedFileTheUserChoseIsLeftAsItIs)
{
    const QByteArray damaged = bytes(fixture("damaged_cut_v13.glwv"));
    const QString path = writeFile("Chosen.glwv", damaged);
    MoodFileName::MoodsFileName = path;

    MoodsFile::GetMoodsFile(path, MoodsFile::WhenDamaged::LeaveAsItIs);

    EXPECT_EQ(bytes(path), damaged);
    EXPECT_FALSE(QFileInfo::exists(path + ".damaged"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains("left as it is")) << qPrintable(messages.at(0));
    EXPECT_FALSE(MoodsFile::SaveMoodsFile());
    EXPECT_EQ(bytes(path), damaged);
}

// The reader shows nothing itself: the damage is told to the mood file's
// hook, whatever asker is installed, and the program shows it.
TEST_F(MoodFileReadTest, DamageIsToldToTheHookNotAsked)
{
    RecordedNotices told(MoodFileNotices::hook);
    const QString path = writeFile("Text.glwv", "Dear diary,\n2\n81\n");
    MoodsFile::GetMoodsFile(path);
    EXPECT_TRUE(asker.questions.empty());
    ASSERT_EQ(told.notices.size(), 1u);
    const Notice& notice = told.notices[0];
    EXPECT_EQ(notice.message, "The mood file \"Text.glwv\" is damaged.");
    EXPECT_TRUE(notice.explanation.startsWith("It was kept as \"" + QDir::toNativeSeparators(path) + ".damaged\"."))
        << qPrintable(notice.explanation);
    EXPECT_EQ(notice.defaultCaption, "OK");
    EXPECT_EQ(notice.icon, Notice::Icon::Caution);
    EXPECT_EQ(notice.window, nullptr);
}

TEST_F(MoodFileReadTest, CountsAreBoundedByTheFile)
{
    struct Case {
        int line;
        bool damagedWhenHuge;
    };
    const Case cases[] = {
        { kMoodCountLine, true },
        { kParameterCountLine, true },
        { kTimerCountLine, true },
        { kPictureCountLine, true },
        { kThemeCountLine, true },
        { kMemberCountLine, false },
        { kScaleCountLine, true },
        { kNoteCountLine, true },
        { kScheduleRowLine, true },
        { kScheduleColumnLine, true },
        { kPatternLine, true },
        { kRetiredLine, true },
    };
    for (const Case& c : cases) {
        for (const char* value : { "2147483648", "-5" }) {
            SCOPED_TRACE(QStringLiteral("line %1 = %2").arg(c.line).arg(value).toStdString());
            resetTables();
            MoodsFile::GetMoodsFile(variant(c.line, QString::fromLatin1(value)));
            if (value[0] != '-') {
                EXPECT_EQ(messages.size(), c.damagedWhenHuge ? 1 : 0);
            }
            // Whatever was read, the table stays whole.
            ASSERT_GE(Mood::NumMoods, 1);
            ASSERT_LE(Mood::NumMoods, 46);
            EXPECT_EQ(Mood::Set.rows(), Mood::NumMoods);
            EXPECT_EQ(Mood::Name.size(), Mood::NumMoods);
            for (int t = 0; t < Mood::NumThemes; ++t)
                for (int k = 1; k <= Mood::ThemeRef(t, 0); ++k)
                    EXPECT_LT(Mood::ThemeRef(t, k), Mood::NumMoods);
            EXPECT_LE(Mood::ScaleNotes.rows(), 300);
            EXPECT_LE(ScheduleTable::schedule.rows() * ScheduleTable::schedule.cols(), 300);
            QFile::remove(dir.filePath("Variant.glwv.damaged"));
        }
    }
}

TEST_F(MoodFileReadTest, ExtraScaleNotesAreDropped)
{
    QStringList l = lines(fixture("small_v13.glwv"));
    // The first scale with 40 notes: 33 more lines after its seven.
    l[kNoteCountLine] = "40";
    for (int k = 0; k < 33; ++k)
        l.insert(kNoteCountLine + 8, "12");
    MoodsFile::GetMoodsFile(writeFile("Long.glwv", (l.join('\n') + '\n').toUtf8()));
    EXPECT_EQ(Mood::ScaleNotes(0, 0), 37);
    EXPECT_EQ(Mood::ScaleNotes(0, 37), 12);
    EXPECT_EQ(Mood::ScaleName.at(1), "Pentatonic");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MoodFileReadTest, ScheduleRowsNamingNoMoodAreSpent)
{
    // Two more rows after the fixture's row for mood 1: one for mood 40 and
    // one for mood -1 of this two-mood file.
    QStringList l = lines(fixture("small_v13.glwv"));
    l[kScheduleRowLine] = "2";
    const QStringList rows { "40", "100", "0", "0", "-1", "200", "0", "0" };
    for (qsizetype k = rows.size() - 1; k >= 0; --k)
        l.insert(kScheduleColumnLine + 5, rows.at(k));
    MoodsFile::GetMoodsFile(writeFile("Rows.glwv", (l.join('\n') + '\n').toUtf8()));
    ASSERT_EQ(ScheduleTable::schedule.rows(), 3);
    EXPECT_EQ(ScheduleTable::schedule(0, 0), QVariant(1));
    EXPECT_EQ(ScheduleTable::schedule(0, 1), QVariant(QString("3786825600")));
    EXPECT_EQ(ScheduleTable::schedule(1, 0), QVariant(QString("40")));
    EXPECT_EQ(ScheduleTable::schedule(1, 1), QVariant(-1));
    EXPECT_EQ(ScheduleTable::schedule(1, 2), QVariant(QString("0")));
    EXPECT_EQ(ScheduleTable::schedule(2, 1), QVariant(-1));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MoodFileReadTest, MissingFileReadsNothingButNamesTheFile)
{
    MoodsFile::GetMoodsFile(dir.filePath("Gone.glwv"));
    EXPECT_EQ(Mood::NumMoods, 37);
    EXPECT_EQ(hooks.labels, QStringList { "File: \"GlimWaver Moods\"" });
    EXPECT_EQ(hooks.log, (QStringList { "scheduleRowsRead" }));
}

} // namespace

namespace {

using MoodFileUnreadableTest = MoodFileTest;

// A file that cannot be read whole (no regular file, far too large) is
// treated as damaged without reading it: one message naming it, the moods as
// they were, and the file itself moved aside untouched, so no save writes
// over it. (One the account may not read is not damaged: see below.)
TEST_F(MoodFileUnreadableTest, IsSetAsideUnreadWithOneMessage)
{
    enum class Kind { Folder, Fifo, Huge };
    const Kind kinds[] = { Kind::Folder, Kind::Fifo, Kind::Huge };
    for (const Kind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        messages.clear();
        Mood::InitMoods(37);
        const QString path = dir.filePath("Odd.glwv");
        switch (kind) {
        case Kind::Folder:
            QDir().mkpath(path);
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case Kind::Huge: {
            QFile file(writeFile("Odd.glwv", "1.3\n37\n81\n"));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.resize(SafeFiles::kLargestReadableFile + 1)); // sparse
            break;
        }
        }
        MoodsFile::GetMoodsFile(path);
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(QFileInfo::exists(path + ".damaged"));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.at(0).contains("Odd.glwv")) << qPrintable(messages.at(0));
        EXPECT_EQ(Mood::NumMoods, 37);
        EXPECT_EQ(Mood::Name.at(0), "Bells at Evening");
        QFile::setPermissions(path + ".damaged", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QDir(path + ".damaged").removeRecursively();
        QFile::remove(path + ".damaged");
    }
}

// A mood file the account may not read is not damaged: one message names
// it, says why and how to give the permission back; the moods stay as they
// were, and the file is neither renamed nor written over by any save of
// this session.
TEST_F(MoodFileUnreadableTest, WithoutReadPermissionIsKeptAsItIsAndNeverWritten)
{
    const QByteArray original = bytes(fixture("small_v13.glwv"));
    const QString path = writeFile("Mine.glwv", original);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    ASSERT_TRUE(OrdinaryAccount::handOver(dir.path()));
    EXPECT_TRUE(OrdinaryAccount::run([&] {
        MoodFileName::MoodsFileName = path;
        MoodsFile::GetMoodsFile(path);
        Mood::Set(0, Tempo) = 9; // a change of this session
        const bool saved = MoodsFile::SaveMoodsFile();
        const auto fail = [](const char* what) {
            std::fprintf(stderr, "%s\n", what);
            return false;
        };
        if (messages.size() != 1)
            return fail("not one message");
        const QString said = messages.at(0);
        if (!said.contains("may not read") || !said.contains("\"Mine.glwv\"") || !said.contains("Permission denied")
            || !said.contains("chmod u+rw") || said.contains("kept as"))
            return fail(qPrintable(said));
        if (Mood::NumMoods != 37 || Mood::Name.at(0) != "Bells at Evening")
            return fail("the moods changed");
        if (!saved || PendingSaves::SaveMoods)
            return fail("the save was not passed over");
        if (QFileInfo::exists(path + ".damaged") || !QFileInfo::exists(path))
            return fail("the file was moved");
        return true;
    }));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(bytes(path), original);
}

// The program's own mood file as a named pipe in a folder this account may
// not write: it can be neither renamed nor copied aside, and it is never
// opened, so nothing waits on it; it is left as it is and never written over.
TEST_F(MoodFileUnreadableTest, APipeThatCannotBeMovedAsideIsNeverWaitedOn)
{
    const QString folder = dir.filePath("fixed");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/GlimWaver Moods";
    const WatchedFifo fifo(path);
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(OrdinaryAccount::handOver(dir.path()));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_TRUE(OrdinaryAccount::run([&] {
        MoodFileName::MoodsFileName = path;
        MoodsFile::GetMoodsFile(path);
        const auto fail = [](const char* what) {
            std::fprintf(stderr, "%s\n", what);
            return false;
        };
        if (messages.size() != 1)
            return fail("not one message");
        if (!messages.at(0).contains("could not be kept under another name")
            || !messages.at(0).contains("will not write over it"))
            return fail(qPrintable(messages.at(0)));
        if (Mood::NumMoods != 37 || Mood::Name.at(0) != "Bells at Evening")
            return fail("the moods changed");
        PendingSaves::SaveMoods = true;
        if (MoodsFile::SaveMoodsFile() || !PendingSaves::SaveMoods)
            return fail("the pipe was written over");
        return true;
    }));
    EXPECT_FALSE(fifo.waitedOn());
    ASSERT_TRUE(QFile::setPermissions(
        folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    struct stat info { };
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// One that cannot be moved aside either is never written over this session.
TEST_F(MoodFileUnreadableTest, NeverWrittenOverWhenItCannotBeMovedAside)
{
    const QString folder = dir.filePath("fixed");
    const QString path = folder + "/Odd.glwv";
    QDir().mkpath(path + ".damaged"); // blocks the set-aside name
    for (int k = 2; k < 1000; ++k)
        QDir().mkpath(path + ".damaged-" + QString::number(k));
    QDir().mkpath(path + "/inside"); // a folder: unreadable as a file, and no copy can be made
    MoodFileName::MoodsFileName = path;
    MoodsFile::GetMoodsFile(path);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains("will not write over it")) << qPrintable(messages.at(0));

    PendingSaves::SaveMoods = true;
    EXPECT_FALSE(MoodsFile::SaveMoodsFile());
    EXPECT_TRUE(PendingSaves::SaveMoods);
    EXPECT_TRUE(QFileInfo(path + "/inside").isDir());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.at(1).contains("Odd.glwv")) << qPrintable(messages.at(1));
}

} // namespace
