/*
 * Checks how moods and soundfiles from outside get into the running program, and how the File
 * menu's commands save and open mood files. MoodFileText builds the bytes of a file, import()
 * passes them to the merge, and the tests then inspect the global mood tables. Batches of files
 * work on a second thread and report through the event loop, so addAndWait and dropAndWait process
 * events until the result is there. The built-in table has 37 moods, rows 0 to 36, so the first
 * mood a file appends becomes row 37, while "Twilight" is row 18 and "Rainy Day" row 28.
 */
#include "mood_file_fixture.h"

#include "engine/mood_sound.h"
#include "model/mood_library.h"
#include "model/mood_lists.h"
#include "model/soundfile_groups.h"
#include "moodfile/mood_file_commands.h"
#include "moodfile/mood_file_layout.h"
#include "moodfile/mood_import.h"
#include "moodfile/soundfile_intake.h"
#include "engine/soundfiles/soundfile_inspection.h"
#include "services/file_chooser.h"

#include "../engine/soundfile_fixtures.h"
#include "../scoped_umask.h"
#include "model/mood_tables.h"
#include "services/global_methods.h"
#include "state/pictures.h"

#include <QCoreApplication>

#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace {

// A mood file written out line by line, as another copy of the program (or
// a person with an editor) would have left it; nothing here goes through
// the program's own writer.
struct FileMood {
    // Not explicit, so that a test can write a mood as a plain braced list of a name and, if
    // needed, its parameters.
    FileMood(const QString& moodName, std::map<int, double> parameters = {})
        : name(moodName)
        , values(std::move(parameters))
    {
    }
    QString name;
    std::map<int, double> values; // parameters; the rest are 0
    QString soundfiles = Mood::kNoSoundfileList;
    // Written in block 1, apart from the parameters, and as numbers that may have a fraction.
    std::array<double, 3> volumes { 50, 50, 50 };
};

// Members are positions in the file's own mood list, not rows of the program's table. They are
// written without a check, so a test can name a mood that the file doesn't have.
struct ThemeLines {
    QString name;
    std::vector<int> members;
};

// The defaults describe a complete file, and a test changes just the part it is about. The lines
// carry no labels, only counts and positions, so text() must keep the exact order of the format;
// one line too many or too few would shift what follows and turn a good file into a malformed one.
struct MoodFileText {
    QString version = QStringLiteral("1.3");
    std::vector<FileMood> moods;
    // Also written as the third header line. With 0, a mood takes up a single line, its name,
    // which keeps a file of very many moods small.
    int parameterLines = kMoodColumns;
    std::vector<ThemeLines> themes; // theme 0 first; none: "All Moods" with every mood
    std::vector<std::pair<QString, std::vector<int>>> scales;
    std::vector<QStringList> schedule; // cells 0..K of each row
    std::vector<std::pair<QString, QString>> patterns;
    bool useBPM = true;
    int lastMarker = 13; // the file ends before marker lastMarker + 1
    bool marker7 = true;

    QByteArray text() const
    {
        QStringList l;
        // Numbers and strings take the same way through QVariant, so a whole double such as 50.0
        // comes out as "50" and 5.5 as "5.5".
        const auto add = [&l](const auto& v) { l << QVariant(v).toString(); };
        const int n = static_cast<int>(moods.size());
        add(version);
        add(n);
        add(parameterLines);
        for (const FileMood& m : moods) {
            add(m.name);
            for (int j = 0; j < parameterLines; ++j)
                add(m.values.count(j) ? m.values.at(j) : 0.0);
        }
        for (int k = 0; k < 32; ++k)
            add(0); // favourites
        add(0); // current mood
        add(0); // mood-timer count
        add(1), add(300), add(0), add(0); // picture timer and its empty list
        std::vector<ThemeLines> allThemes = themes;
        // A file needs at least its "All Moods" theme, so one that lists every mood of the file in
        // order is made up when the test gives none.
        if (allThemes.empty()) {
            ThemeLines all { QStringLiteral("All Moods"), {} };
            for (int i = 0; i < n; ++i)
                all.members.push_back(i);
            allThemes.push_back(all);
        }
        add(int(allThemes.size()));
        add(0); // current theme
        for (const ThemeLines& t : allThemes) {
            add(t.name);
            add(int(t.members.size()));
            for (int member : t.members)
                add(member);
        }
        // Writes a marker and tells whether its block should follow. Since lastMarker stays the
        // same, a marker beyond it means that the later ones are left out too, so the file simply
        // ends there: with lastMarker 9, blocks 1 to 9 are written and nothing after them. Leaving
        // out marker 7 still returns true, so the blocks after it stay.
        const auto marker = [&](int number) {
            if (number > lastMarker)
                return false;
            // Files from before marker 7 hold another line in its place.
            l << (number != 7 || marker7 ? QStringLiteral("-MoreData-") : QStringLiteral("0"));
            return true;
        };
        if (marker(1))
            for (const FileMood& m : moods)
                for (double v : m.volumes)
                    add(v);
        // Block 2 names "Rain.aiff" for every mood, unlike the lists in block 5. If the import
        // took block 2 although block 5 is there, the tests of the soundfile lists would see the
        // wrong name.
        if (marker(2)) {
            add(QString());
            for (int i = 0; i < n; ++i)
                add(QStringLiteral("Rain.aiff"));
            add(0), add(0);
        }
        if (marker(3)) {
            add(int(scales.size()));
            for (const auto& [name, notes] : scales) {
                // Each scale has its name, a fixed line, the number of notes and then the notes,
                // so a scale of three notes takes six lines.
                add(name), add(3), add(int(notes.size()));
                for (int note : notes)
                    add(note);
            }
        }
        marker(4);
        if (marker(5)) {
            // One name, six lines for each mood and two single lines come before the soundfile
            // lists, one list to a mood.
            add(1), add(QStringLiteral("FluidR3 GM"));
            for (int i = 0; i < 6 * n; ++i)
                add(1000);
            add(0), add(0);
            for (const FileMood& m : moods)
                add(m.soundfiles);
        }
        marker(6);
        marker(7);
        if (marker(8)) {
            // The schedule begins with its last row and last column as indexes, so no rows gives
            // -1, and a row of four cells gives 3. The patterns in block 9 start in the same way.
            add(int(schedule.size()) - 1);
            add(schedule.empty() ? 3 : int(schedule.front().size()) - 1);
            for (const QStringList& row : schedule)
                for (const QString& cell : row)
                    add(cell);
            add(0);
        }
        if (marker(9)) {
            add(int(patterns.size()) - 1);
            for (const auto& [name, pattern] : patterns)
                add(name), add(pattern);
        }
        if (marker(10)) {
            // The -1 says that the block has no rows for the moods, so the switch follows at once.
            add(-1);
            add(useBPM ? 1 : 0);
        }
        marker(11);
        marker(12);
        if (marker(13))
            add(1);
        return (l.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    }
};

// An entry of a soundfile list is twelve characters of settings run straight into the file name,
// with nothing between them. The import has to step over those twelve to compare names.
QString entry(const QString& settings, const QString& name)
{
    return settings + name;
}

// Stands in for the library and only notes the calls, so a test can check that a rescan or a save
// was asked for, and how often.
class LibraryRecorder : public MoodLibraryHooks {
public:
    void GetSoundfiles() override { log << QStringLiteral("GetSoundfiles"); }
    void savesDue() override { log << QStringLiteral("savesDue"); }
    QStringList log;
};

// Answers at once with what the test has set, so no dialog opens. An empty answer means that the
// user cancelled. The requests are kept to check their captions, and to show that a command asked
// just once or not at all.
class ScriptedChooser : public FileChooser {
public:
    QStringList choose(const FileRequest& request) override
    {
        requests.push_back(request);
        return answer;
    }
    QStringList answer;
    std::vector<FileRequest> requests;
};

class MoodImportTest : public MoodFileTest {
protected:
    MoodEngine engine;

    void SetUp() override
    {
        MoodFileTest::SetUp();
        // Starts as false so that a test can tell whether the import itself asked for play to
        // restart.
        engine.soundfiles.resetMoodPlaying = false;
        Mood::setLibraryHooks(&library);
        Choose::setChooser(&chooser);
        soundfiles = dir.filePath(QStringLiteral("Soundfiles"));
        QDir().mkpath(soundfiles);
        engine.soundfiles.GlimWaverSoundfilesPath = QFileInfo(soundfiles);
        // 0 means that the user has set no limit of their own.
        engine.soundfiles.SoundfileMaxSize = 0;
    }
    void TearDown() override
    {
        // Goes first: after a failed assertion a batch may still be running, and its thread works
        // with the folder and the engine that this fixture owns. Only when it has stopped can the
        // hooks be taken away, which point to members that are about to be destroyed.
        MoodFileCommands::StopAddingFiles();
        Mood::setLibraryHooks(nullptr);
        Choose::setChooser(nullptr);
        MoodImportTest::resetEngineState();
        MoodFileTest::TearDown();
    }
    void resetEngineState()
    {
        engine.soundfiles.resetMoodPlaying = false;
        engine.soundfiles.SoundfileMaxSize = 0;
    }

    bool import(const MoodFileText& file, const QString& name = QStringLiteral("Import.glwv"))
    {
        // Goes through a real file on disk, since the import takes a path and names the file in
        // its messages.
        return MoodImport::AddAMoodFile(engine, writeFile(name, file.text()));
    }

    static std::vector<int> theme(int t)
    {
        std::vector<int> members;
        // Entry 0 of a theme holds the number of its members, and the members start at 1.
        for (int k = 1; k <= Mood::ThemeRef(t, 0); ++k)
            members.push_back(Mood::ThemeRef(t, k));
        return members;
    }

    QString wav(const QString& name, int frames = 100)
    {
        const QString path = dir.filePath(name);
        // Mono with 16 bits, so a frame takes two bytes: the default of 100 frames makes 200 bytes
        // of samples plus the header, and 1000 frames make 2000. The tests with a size limit rely
        // on this.
        EXPECT_TRUE(SoundfileFixtures::write(
            path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, frames, SoundfileFixtures::sine(440, 44100, 0.5F)));
        return path;
    }

    // A batch runs on its own thread; the test waits on the event loop for
    // its end, as the program goes on meanwhile.
    MoodFileCommands::AddedFiles addAndWait(const QStringList& paths)
    {
        std::optional<MoodFileCommands::AddedFiles> added;
        MoodFileCommands::AddToFiles(
            engine, paths, [&](const MoodFileCommands::AddedFiles& a) { added = a; });
        // The callback runs from the event loop, so nothing arrives until events are processed.
        // The second condition ends the wait when no batch is running, for instance because none
        // was started; the result is then an empty AddedFiles instead of a test that hangs.
        while (!added && MoodFileCommands::AddingFiles())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return added.value_or(MoodFileCommands::AddedFiles {});
    }
    MoodFileCommands::AddedFiles dropAndWait(const QList<QUrl>& urls)
    {
        std::optional<MoodFileCommands::AddedFiles> added;
        MoodFileCommands::DroppedFiles(
            engine, urls, [&](const MoodFileCommands::AddedFiles& a) { added = a; });
        while (!added && MoodFileCommands::AddingFiles())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return added.value_or(MoodFileCommands::AddedFiles {});
    }

    QStringList soundfilesHeld() const
    {
        // Hidden and system entries are included, so a leftover temporary file or a broken link
        // would be seen as well.
        return QDir(soundfiles).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    LibraryRecorder library;
    ScriptedChooser chooser;
    QString soundfiles;
};

TEST_F(MoodImportTest, MatchingNamesTakeTheFilesValuesAndKeepTheProgramsSpelling)
{
    Mood::Num = 18; // "Twilight" plays
    const std::vector<int> allMoodsBefore = theme(0);
    MoodFileText file;
    // Both names differ from the table's only in case and must still match rows 18 and 28, so no
    // mood is appended and the spelling of the table stays.
    file.moods = { { QStringLiteral("twilight"), { { MusicalKey, 5.5 }, { Tempo, 7 } } },
        { QStringLiteral("RAINY DAY"), { { MusicalKey, 2 } } } };
    file.moods[0].volumes = { 5.5, 60, 70 };
    ASSERT_TRUE(import(file));

    EXPECT_EQ(Mood::NumMoods, 37);
    EXPECT_EQ(Mood::Name[18], QStringLiteral("Twilight"));
    EXPECT_EQ(Mood::Set(18, MusicalKey), 5) << "block 0 parameters arrive without their fraction";
    // SetTemp is a second copy of the settings. It has to follow Set, or the mood would show or
    // use its old value in one of the two places.
    EXPECT_EQ(Mood::SetTemp(18, MusicalKey), 5);
    EXPECT_EQ(Mood::Set(18, Tempo), 7);
    EXPECT_EQ(Mood::Set(18, RelativeVolume), 5.5) << "channel volumes are read as numbers";
    EXPECT_EQ(Mood::Set(28, MusicalKey), 2);
    EXPECT_EQ(theme(0), allMoodsBefore);
    EXPECT_TRUE(engine.soundfiles.resetMoodPlaying);
}

TEST_F(MoodImportTest, NewMoodsAreAppendedToAllMoodsEvenTwoOfOneName)
{
    Mood::Num = 3;
    MoodFileText file;
    // Names are matched against the moods that were there before the file. The first "Harbour"
    // therefore doesn't count as a match for the second, and both get a row of their own, 37 and
    // 38.
    file.moods = { { QStringLiteral("Harbour"), { { Tempo, 3 } } }, { QStringLiteral("Harbour"), { { Tempo, 4 } } } };
    // A file whose own "All Moods" forgot a mood: the program's lists it all the same.
    file.themes = { { QStringLiteral("All Moods"), { 1 } } };
    ASSERT_TRUE(import(file));

    ASSERT_EQ(Mood::NumMoods, 39);
    EXPECT_EQ(Mood::Name[37], QStringLiteral("Harbour"));
    EXPECT_EQ(Mood::Name[38], QStringLiteral("Harbour"));
    EXPECT_EQ(Mood::Set(37, Tempo), 3);
    EXPECT_EQ(Mood::Set(38, Tempo), 4);
    const std::vector<int> all = theme(0);
    ASSERT_EQ(all.size(), 39U);
    // The file's list has only its mood 1, which is row 38, so that comes first. Row 37, which the
    // file left out, is added after it.
    EXPECT_EQ(all[37], 38) << "the file's own order first";
    EXPECT_EQ(all[38], 37);
    EXPECT_FALSE(engine.soundfiles.resetMoodPlaying) << "only appended: play goes on undisturbed";
    EXPECT_EQ(Mood::SaveSoundFileList.size(), 39);
}

TEST_F(MoodImportTest, ThemesMergeByNameAndNewThemesHoldExactlyTheFilesMembers)
{
    const int relaxing = static_cast<int>(Mood::ThemeName.indexOf(QStringLiteral("Relaxing")));
    ASSERT_GE(relaxing, 1);
    const std::vector<int> relaxingBefore = theme(relaxing);
    MoodFileText file;
    file.moods = { { QStringLiteral("Twilight") }, { QStringLiteral("Harbour") }, { QStringLiteral("Aurora") } };
    // File moods 0, 1 and 2 become rows 18, 37 and 29. "RELAXING" joins the theme of that name and
    // gains only row 37, while "Evenings" is new and turns { 2, 1, 2 } into { 29, 37, 29 }, with
    // the repeated mood kept.
    file.themes = { { QStringLiteral("All Moods"), { 0, 1, 2 } }, { QStringLiteral("RELAXING"), { 0, 1 } },
        { QStringLiteral("Evenings"), { 2, 1, 2 } } };
    const int themesBefore = Mood::NumThemes;
    ASSERT_TRUE(import(file));

    std::vector<int> expected = relaxingBefore;
    expected.push_back(37); // Twilight (18) is listed already
    EXPECT_EQ(theme(relaxing), expected);
    ASSERT_EQ(Mood::NumThemes, themesBefore + 1);
    EXPECT_EQ(Mood::ThemeName[themesBefore], QStringLiteral("Evenings"));
    EXPECT_EQ(theme(themesBefore), (std::vector<int> { 29, 37, 29 })) << "a new theme is the file's list as it stands";
}

TEST_F(MoodImportTest, ScalesMergeByNameAndSwappedScalesAreRenumberedOnce)
{
    const QString first = Mood::ScaleName[0];
    const QString second = Mood::ScaleName[1];
    const int scalesBefore = MoodTables::NumScales;
    MoodFileText file;
    file.moods = { { QStringLiteral("On Zero"), { { Scale, 0 } } }, { QStringLiteral("On One"), { { Scale, 1 } } },
        { QStringLiteral("On Two"), { { Scale, 2 } } } };
    // The file holds the program's first two scales in swapped order, so 0 has to become 1 and 1
    // has to become 0. Renumbering in two passes over the same moods would undo the first change
    // with the second, so each value may be mapped just once from its number in the file. The
    // third scale is new and goes to the end.
    file.scales = { { second.toUpper(), { 0, 3, 7 } }, { first, { 0, 2 } }, { QStringLiteral("Whole Tone"), { 0, 2, 4, 6, 8, 10 } } };
    ASSERT_TRUE(import(file));

    EXPECT_EQ(Mood::Set(37, Scale), 1);
    EXPECT_EQ(Mood::SetTemp(37, Scale), 1);
    EXPECT_EQ(Mood::Set(38, Scale), 0);
    EXPECT_EQ(Mood::Set(39, Scale), scalesBefore);
    EXPECT_EQ(Mood::ScaleName[1], second) << "a matched scale keeps the program's name";
    // Entry 0 of a scale is its number of notes and the notes follow from 1: { 0, 3, 7 } gives 3
    // at entry 0 and 3 again at entry 2. A matched scale thus keeps its name but takes the file's
    // notes.
    EXPECT_EQ(Mood::ScaleNotes(1, 0), 3);
    EXPECT_EQ(Mood::ScaleNotes(1, 2), 3);
    EXPECT_EQ(Mood::ScaleNotes(0, 0), 2);
    ASSERT_EQ(MoodTables::NumScales, scalesBefore + 1);
    EXPECT_EQ(Mood::ScaleName[scalesBefore], QStringLiteral("Whole Tone"));
    EXPECT_EQ(Mood::ScaleNotes(scalesBefore, 6), 10);
}

TEST_F(MoodImportTest, SoundfileListsMergeByNameAfterTheSettings)
{
    const QString sep = GlobalMethods::FileSeparator;
    Mood::SoundFileList[18] = entry(QStringLiteral("AAAAAAAAAAAA"), QStringLiteral("Campfire.aiff"));
    Mood::SoundFileList[28] = Mood::kNoSoundfileList;
    Mood::SoundFileList[29] = entry(QStringLiteral("DDDDDDDDDDDD"), QStringLiteral("Surf.aiff"));
    MoodFileText file;
    file.moods = { { QStringLiteral("Twilight") }, { QStringLiteral("Rainy Day") }, { QStringLiteral("Aurora") },
        { QStringLiteral("Harbour") } };
    // "CAMPFIRE.AIFF" is already in the list of "Twilight" under another case, so the program's
    // entry stays with its own settings, the As. Only "Rain.aiff" is added behind it.
    file.moods[0].soundfiles = entry(QStringLiteral("BBBBBBBBBBBB"), QStringLiteral("CAMPFIRE.AIFF")) + sep
        + entry(QStringLiteral("CCCCCCCCCCCC"), QStringLiteral("Rain.aiff"));
    file.moods[1].soundfiles = entry(QStringLiteral("EEEEEEEEEEEE"), QStringLiteral("Surf.aiff"));
    file.moods[2].soundfiles = Mood::kNoSoundfileList;
    file.moods[3].soundfiles = entry(QStringLiteral("FFFFFFFFFFFF"), QStringLiteral("Whales.aiff"));
    ASSERT_TRUE(import(file));

    EXPECT_EQ(Mood::SoundFileList[18],
        entry(QStringLiteral("AAAAAAAAAAAA"), QStringLiteral("Campfire.aiff")) + sep
            + entry(QStringLiteral("CCCCCCCCCCCC"), QStringLiteral("Rain.aiff")));
    // The placeholder for an empty list stays in front as an entry of its own, and the file's
    // sound is added after it.
    EXPECT_EQ(Mood::SoundFileList[28],
        Mood::kNoSoundfileList + sep + entry(QStringLiteral("EEEEEEEEEEEE"), QStringLiteral("Surf.aiff")));
    EXPECT_EQ(Mood::SoundFileList[29], entry(QStringLiteral("DDDDDDDDDDDD"), QStringLiteral("Surf.aiff")))
        << "an empty list in the file keeps the mood's own";
    EXPECT_EQ(Mood::SoundFileList[37], file.moods[3].soundfiles);
    // The saved copy of the lists has to be brought up to date along with the lists themselves.
    EXPECT_EQ(Mood::SaveSoundFileList[18], Mood::SoundFileList[18]);
}

TEST_F(MoodImportTest, ScheduleRowsForMoodsAlreadyScheduledAreDropped)
{
    ScheduleTable::schedule.redim(1, 4);
    ScheduleTable::schedule(0, 0) = 18;
    ScheduleTable::schedule(0, 1) = QStringLiteral("100");
    MoodFileText file;
    file.moods = { { QStringLiteral("Twilight") }, { QStringLiteral("Harbour") } };
    // The file's mood 0 is "Twilight", which has a row already, so its row is dropped. Both rows
    // of "Harbour" stay, because only rows from before the import count: 1 + 2 = 3 rows, and the
    // last entry is 2.
    file.schedule = { { "0", "200", "1", "0" }, { "1", "300", "1", "0" }, { "1", "400", "1", "0" } };
    ASSERT_TRUE(import(file));

    ASSERT_EQ(ScheduleTable::schedule.rows(), 3);
    EXPECT_EQ(ScheduleTable::schedule(1, 0).toInt(), 37);
    EXPECT_EQ(ScheduleTable::schedule(1, 1).toString(), QStringLiteral("300"));
    EXPECT_EQ(ScheduleTable::schedule(2, 1).toString(), QStringLiteral("400"));
    EXPECT_EQ(ScheduleTable::lastScheduleEntry, 2);
}

TEST_F(MoodImportTest, PatternsOfAVersion129FileAreRenumberedInTheSharedColumn)
{
    const int patternsBefore = static_cast<int>(Mood::notePattern.size());
    MoodFileText file;
    file.version = QStringLiteral("1.29"); // below 1.29 once in single precision
    // "Harbour" has 1 in the shared column and 0 in its own. The file's pattern 1 is new and goes
    // to the end, so a result of 0 would mean that the wrong column was used.
    file.moods = { { QStringLiteral("Harbour"), { { OldNotePattern, 1 }, { NotePattern, 0 } } },
        { QStringLiteral("Twilight"), { { OldNotePattern, 0 } } } };
    file.patterns = { { Mood::notePatternName[0].toLower(), QStringLiteral("1, 2") },
        { QStringLiteral("Brand New"), QStringLiteral("3, r") } };
    ASSERT_TRUE(import(file));

    EXPECT_EQ(Mood::Set(37, OldNotePattern), patternsBefore);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Mood::Set(37, NotePattern + i), patternsBefore) << "appended moods take the shared pattern";
    EXPECT_EQ(Mood::Set(18, OldNotePattern), 0);
    // The pattern matched by name, in lower case here, keeps its number but takes the text from
    // the file.
    EXPECT_EQ(Mood::notePattern[0], QStringLiteral("1, 2"));
    EXPECT_EQ(Mood::notePatternName[patternsBefore], QStringLiteral("Brand New"));
}

TEST_F(MoodImportTest, OlderFilesFillWhatTheyLackInTheAppendedMoodsOnly)
{
    Pictures::SceneCount = 2;
    Pictures::SceneTime = { 2, 40, 50 };
    // The import must not touch these times, and 999 in SceneTimeOld would make it plain if it
    // filled them from there.
    Pictures::SceneTimeOld = 999;
    MoodFileExtras::MoodTimeOld = 1234;
    // A value that neither the file nor the old play time could give, so the check for row 18
    // shows where its new value came from. The file writes 0 for it, and the 1234 is meant for row
    // 37 alone.
    Mood::Set(18, PlayTime) = 77;
    MoodFileText file;
    file.moods = { { QStringLiteral("Twilight") }, { QStringLiteral("Harbour") } };
    file.lastMarker = 0; // the file ends after its moods and themes
    ASSERT_TRUE(import(file));

    EXPECT_EQ(Mood::Set(37, PlayTime), 1234);
    EXPECT_EQ(Mood::Set(37, PlaySoundfiles), 1);
    EXPECT_EQ(Mood::Set(37, PlayInstruments), 1);
    EXPECT_EQ(Mood::Set(18, PlayTime), 0) << "an overwritten mood takes the file's value and nothing more";
    EXPECT_EQ(Pictures::SceneTime, (std::vector<int> { 2, 40, 50 })) << "the pictures' times are the user's";
}

TEST_F(MoodImportTest, WithoutTheMethodBlockTheLegacyColumnsAreRebuiltAndPlayRestarts)
{
    // Mood 3 plays and isn't named in the file, yet the restart is expected: it must not depend on
    // the playing row itself being overwritten.
    Mood::Num = 3;
    MoodFileText file;
    file.moods = { { QStringLiteral("Twilight"), { { OldTimingVariation, 9 } } },
        { QStringLiteral("Harbour"), { { OldTimingVariation, 9 }, { OldNoteCount, 8 } } } };
    // Ends the file after the patterns, so block 10 is missing and the values for the single
    // instruments have to come from the old shared columns.
    file.lastMarker = 9;
    ASSERT_TRUE(import(file));

    EXPECT_EQ(Mood::Set(37, TimingVariation + 2), 9);
    EXPECT_EQ(Mood::Set(37, MaxNotes), 3);
    EXPECT_EQ(Mood::Set(18, TimingVariation), 9) << "an overwritten mood takes the file's shared columns as well";
    EXPECT_TRUE(engine.soundfiles.resetMoodPlaying);
}

TEST_F(MoodImportTest, PlayTimesInMinutesBecomeSecondsForEveryMoodOfTheFile)
{
    MoodFileText file;
    // 30 minutes give 1800 seconds. 500 minutes would give 30000, which is cut to 7200. "Twilight"
    // comes twice, and its later 3 minutes give 180; converting the row once for each time it is
    // named would multiply by 60 again.
    file.moods = { { QStringLiteral("Harbour"), { { PlayTime, 30 } } }, { QStringLiteral("Long"), { { PlayTime, 500 } } },
        { QStringLiteral("Twilight"), { { PlayTime, 2 } } }, { QStringLiteral("TWILIGHT"), { { PlayTime, 3 } } } };
    file.marker7 = false;
    ASSERT_TRUE(import(file));
    EXPECT_EQ(Mood::Set(37, PlayTime), 1800);
    EXPECT_EQ(Mood::Set(38, PlayTime), 7200);
    EXPECT_EQ(Mood::Set(18, PlayTime), 180) << "named twice, the mood keeps the later value, converted once";
    EXPECT_TRUE(Mood::useBPM) << "the blocks after it are read";
}

// Before 1.09 an instrument line carried a bank above the program number:
// only the remainder of 1000 is the program.
TEST_F(MoodImportTest, AFileOlderThan109KeepsOnlyTheProgramOfItsInstrumentLines)
{
    MoodFileText file;
    file.version = QStringLiteral("1.08");
    FileMood harbour(QStringLiteral("Harbour"));
    for (int c = 0; c < kMoodColumns; ++c)
        harbour.values[c] = Mood::Set(0, c); // in range, but for the instruments
    // 1005 leaves 5 and 2060 leaves 60, while 128 is below 1000 and stays as it is. The other
    // columns are copied from mood 0, so any message about values out of range could only come
    // from these three.
    harbour.values[Instrument] = 1005;
    harbour.values[Instrument + 1] = 2060;
    harbour.values[Instrument + 2] = 128;
    file.moods = { harbour };
    messages.clear();
    ASSERT_TRUE(import(file));
    EXPECT_EQ(Mood::Set(37, Instrument), 5);
    EXPECT_EQ(Mood::Set(37, Instrument + 1), 60);
    EXPECT_EQ(Mood::Set(37, Instrument + 2), 128);
    EXPECT_EQ(Mood::SetTemp(37, Instrument), 5);
    EXPECT_TRUE(messages.isEmpty()) << "nothing was out of range: " << qPrintable(messages.join('\n'));
}

// Opening an older file and adding it give its moods the same values: the
// new mood and the overwritten one alike. These are the cases in which the
// reader and the import once converted differently.
TEST_F(MoodImportTest, AnOlderFileGivesTheSameMoodsWhenOpenedAndWhenAdded)
{
    // A case changes one file, which is then used both ways. One expected value has to hold for
    // four rows: the two of the opened file, the appended mood and the overwritten one.
    struct Case {
        const char* what;
        std::function<void(MoodFileText&)> make; // the file, its moods' values set
        int column;
        double expected;
    };
    // Sets the column in every mood of the file, so "Harbour" and "Twilight" go through the
    // conversion with the same input.
    const auto both = [](MoodFileText& f, int column, double value) {
        for (FileMood& m : f.moods)
            m.values[column] = value;
    };
    const std::vector<Case> cases {
        { "before 1.09 the bank goes from an instrument line",
            [&](MoodFileText& f) {
                f.version = QStringLiteral("1.08");
                both(f, Instrument + 1, 2060);
            },
            Instrument + 1, 60 },
        { "before 1.09 an instrument line that is a bank alone becomes program 1",
            [&](MoodFileText& f) {
                // 3000 leaves a remainder of 0, and the program expected from it is 1, not 0.
                f.version = QStringLiteral("1.08");
                both(f, Instrument, 3000);
            },
            Instrument, 1 },
        { "without marker 7 play times are minutes",
            [&](MoodFileText& f) {
                f.version = QStringLiteral("1.2");
                f.marker7 = false;
                both(f, PlayTime, 30);
            },
            PlayTime, 1800 },
        { "without the method block every instrument takes the shared timing variation",
            [&](MoodFileText& f) {
                f.version = QStringLiteral("1.2");
                f.lastMarker = 9;
                both(f, OldTimingVariation, 9);
            },
            TimingVariation + 2, 9 },
        { "without the method block every instrument takes the shared note count",
            [&](MoodFileText& f) {
                f.version = QStringLiteral("1.2");
                f.lastMarker = 9;
                both(f, OldNoteCount, 8);
            },
            MaxNotes + 1, 3 },
        { "before 1.29 every instrument takes the shared note pattern",
            [&](MoodFileText& f) {
                f.version = QStringLiteral("1.2");
                // Lists the program's first two patterns in their own order, so number 1 means the
                // same pattern whether the file replaces the table or is merged into it.
                f.patterns = { { Mood::notePatternName[0], Mood::notePattern[0] },
                    { Mood::notePatternName[1], Mood::notePattern[1] } };
                both(f, OldNotePattern, 1);
            },
            NotePattern + 2, 1 },
    };
    // Needed before each way of reading, as the first one replaces the whole table. The hooks are
    // set again because the recorder has to be in place after the reset too.
    const auto freshTable = [&] {
        resetTables();
        Mood::setLibraryHooks(&library);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshTable();
        ASSERT_GE(Mood::notePattern.size(), 2);
        MoodFileText file;
        file.moods = { FileMood(QStringLiteral("Harbour")), FileMood(QStringLiteral("Twilight")) };
        c.make(file);

        // Opening puts the file's moods in rows 0 and 1. Adding them leaves the built-in rows in
        // place, so the same moods are then found at 37 and 18.
        MoodFileLayout::Read(file.text());
        ASSERT_EQ(Mood::Name.value(1), QStringLiteral("Twilight"));
        EXPECT_EQ(Mood::Set(0, c.column), c.expected) << "opened";
        EXPECT_EQ(Mood::Set(1, c.column), c.expected) << "opened";

        freshTable();
        ASSERT_EQ(Mood::Name.value(18), QStringLiteral("Twilight"));
        ASSERT_TRUE(import(file));
        ASSERT_EQ(Mood::Name.value(37), QStringLiteral("Harbour"));
        EXPECT_EQ(Mood::Set(37, c.column), c.expected) << "added as a new mood";
        EXPECT_EQ(Mood::Set(18, c.column), c.expected) << "added over a mood of that name";
    }
}

TEST_F(MoodImportTest, TheSwitchesTravelWithTheFile)
{
    MoodFileText file;
    file.moods = { { QStringLiteral("Harbour") } };
    // The file has 1 for its switches after markers 10 and 13, and both settings have to be on
    // after the merge.
    ASSERT_TRUE(import(file));
    EXPECT_TRUE(Mood::useBPM);
    EXPECT_TRUE(StateHooks::installed().engineFileSettings().volumesChangeAll);
}

TEST_F(MoodImportTest, MalformedFilesAreRefusedBeforeAnythingIsMerged)
{
    struct Case {
        const char* what;
        std::function<void(MoodFileText&)> spoil;
        std::function<QByteArray(QByteArray)> cut;
    };
    // Each case spoils either the description before it is written or the finished bytes. The file
    // has two moods, so only 0 and 1 are valid: theme member 5 and schedule mood 7 point at
    // nothing. The mood count is the first line that holds just "2", so the replacement turns the
    // header's count into 900.
    const std::vector<Case> cases {
        { "theme member outside the file's moods",
            [](MoodFileText& f) { f.themes = { { QStringLiteral("All Moods"), { 0, 5 } } }; }, nullptr },
        { "schedule row of no mood of the file", [](MoodFileText& f) { f.schedule = { { "7", "1", "1", "1" } }; },
            nullptr },
        { "a scale of 38 notes",
            [](MoodFileText& f) { f.scales = { { QStringLiteral("Big"), std::vector<int>(38, 1) } }; }, nullptr },
        { "a mood count beyond the lines", nullptr,
            [](QByteArray text) { return text.replace(text.indexOf("\n2\n"), 3, "\n900\n"); } },
        { "no version line", [](MoodFileText& f) { f.version = QStringLiteral("GlimWaver"); }, nullptr },
        { "cut inside the soundfile lists", nullptr,
            [](QByteArray text) { return text.left(text.indexOf("FluidR3 GM") + 30); } },
        // Every theme has room for every mood: many new moods and many new
        // themes, a few lines each, would take many times what the file holds.
        { "themes wider than the file can hold",
            [](MoodFileText& f) {
                // The file has some 22,000 short lines, but 20,000 moods in more than 1,000 themes
                // would need room for over 20 million entries. The size therefore has to be worked
                // out from the counts before any memory is taken.
                f.parameterLines = 0;
                f.moods.clear();
                for (int m = 0; m < 20'000; ++m)
                    f.moods.emplace_back(QStringLiteral("Mood %1").arg(m));
                f.themes = { { QStringLiteral("All Moods"), {} } };
                for (int t = 0; t < 1'000; ++t)
                    f.themes.push_back({ QStringLiteral("Theme %1").arg(t), {} });
                f.lastMarker = 0;
            },
            nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the built-in table back before each case, so that a merge let through by one case
        // couldn't affect the next.
        Mood::InitMoods(37);
        MoodFileText file;
        // A good part in front of the bad one: a key for an existing mood, a new mood and a new
        // scale. If the merge began before the whole file was checked, one of the comparisons
        // below would show it.
        file.moods = { { QStringLiteral("Twilight"), { { MusicalKey, 9 } } }, { QStringLiteral("Harbour") } };
        file.scales = { { QStringLiteral("Whole Tone"), { 0, 2 } } };
        if (c.spoil)
            c.spoil(file);
        QByteArray text = file.text();
        if (c.cut)
            text = c.cut(text);
        const int scales = MoodTables::NumScales;
        const double key = Mood::Set(18, MusicalKey);
        messages.clear();
        EXPECT_FALSE(MoodImport::AddAMoodFile(engine, writeFile(QStringLiteral("Bad Moods.glwv"), text)));
        EXPECT_EQ(Mood::NumMoods, 37);
        EXPECT_EQ(Mood::Set(18, MusicalKey), key);
        EXPECT_EQ(MoodTables::NumScales, scales);
        EXPECT_EQ(theme(0).size(), 37U);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("\"Bad Moods.glwv\""))) << qPrintable(messages[0]);
    }
}

// A reading asked to stop (the program is quitting) stops where it is:
// nothing of the file is merged, and nothing is told.
TEST_F(MoodImportTest, AReadingStoppedMidwayMergesNothing)
{
    MoodFileText file;
    for (int m = 0; m < 400; ++m)
        file.moods.emplace_back(QStringLiteral("Mood %1").arg(m));
    const QString path = writeFile(QStringLiteral("Long.glwv"), file.text());
    int asked = 0;
    // Says no to the first question and yes to the second, so the reading stops after it has
    // begun. The 400 moods make the file long enough for a second question, and the count of 2
    // shows that nothing more is asked after the yes.
    const MoodImport::PreparedFile prepared = MoodImport::Prepare(path, [&] { return ++asked > 1; });
    EXPECT_TRUE(prepared.stopped);
    EXPECT_FALSE(prepared.file.has_value());
    EXPECT_EQ(asked, 2);
    // A stopped file can still be handed on. It has to be turned down without a message, as the
    // user did nothing wrong.
    EXPECT_FALSE(MoodImport::AddPrepared(engine, prepared));
    EXPECT_EQ(Mood::NumMoods, 37);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MoodImportTest, AMissingFileSaysSo)
{
    EXPECT_FALSE(MoodImport::AddAMoodFile(engine, dir.filePath(QStringLiteral("Gone.glwv"))));
    EXPECT_EQ(messages, QStringList { QStringLiteral("File not found...|") });
}

// --- Dropped and chosen files --------------------------------------------------

TEST_F(MoodImportTest, ADroppedSoundfileIsCopiedAndTheFolderRescannedWithoutTouchingTheMoods)
{
    const QString sound = wav(QStringLiteral("Brook.wav"));
    const MoodFileCommands::AddedFiles added = dropAndWait({ QUrl::fromLocalFile(sound) });
    EXPECT_TRUE(added.soundfiles);
    EXPECT_FALSE(added.moodFiles);
    EXPECT_TRUE(QFileInfo::exists(soundfiles + QStringLiteral("/Brook.wav")));
    // Only the rescan is logged. A copied sound changes no mood, so no save is asked for.
    EXPECT_EQ(library.log, QStringList { QStringLiteral("GetSoundfiles") });
    EXPECT_FALSE(QFileInfo::exists(MoodsFile::DefaultMoodFilePath())) << "no mood file written";
    EXPECT_EQ(modelHooks.beeps, 0);
}

TEST_F(MoodImportTest, AFolderBatchCopiesMergesRescansAndSavesOnce)
{
    const QString folder = dir.filePath(QStringLiteral("Drop"));
    QDir().mkpath(folder);
    wav(QStringLiteral("Drop/Brook.wav"));
    MoodFileText first;
    first.moods = { { QStringLiteral("Harbour"), { { Tempo, 2 } } } };
    writeFile(QStringLiteral("Drop/A.glwv"), first.text());
    MoodFileText second;
    // B brings "Harbour" with tempo 9 as row 37 and overwrites "Twilight". A then finds "Harbour"
    // in the table and sets its tempo to 2, which leaves 38 moods and not 39.
    second.moods = { { QStringLiteral("Harbour"), { { Tempo, 9 } } }, { QStringLiteral("Twilight") } };
    writeFile(QStringLiteral("Drop/B.glwv"), second.text());
    writeFile(QStringLiteral("Drop/notes.txt"), "hello");
    Mood::Num = 18;

    const MoodFileCommands::AddedFiles added = addAndWait({ folder });
    EXPECT_TRUE(added.soundfiles);
    EXPECT_TRUE(added.moodFiles);
    EXPECT_TRUE(QFileInfo::exists(soundfiles + QStringLiteral("/Brook.wav")));
    EXPECT_FALSE(QFileInfo::exists(soundfiles + QStringLiteral("/notes.txt")));
    // A folder is taken from its last name to its first: B, then A, which wins.
    EXPECT_EQ(Mood::NumMoods, 38);
    EXPECT_EQ(Mood::Set(37, Tempo), 2);
    EXPECT_EQ(library.log, QStringList { QStringLiteral("GetSoundfiles") });
    // The editor is told of the new moods (an open one reloads).
    EXPECT_EQ(hooks.log,
        (QStringList { QStringLiteral("moodTableReplaced"), QStringLiteral("SetMood(18)"),
            QStringLiteral("scheduleRowsRead") }));
    EXPECT_EQ(modelHooks.themesLists, std::vector<int> { 0 });
    EXPECT_TRUE(QFileInfo::exists(MoodsFile::DefaultMoodFilePath())) << "saved once, after the batch";
}

TEST_F(MoodImportTest, TwoMoodFilesMergeInOrderAndTheLaterWins)
{
    MoodFileText first;
    first.moods = { { QStringLiteral("Harbour"), { { Tempo, 2 } } } };
    MoodFileText second;
    second.moods = { { QStringLiteral("harbour"), { { Tempo, 9 } } } };
    const QString a = writeFile(QStringLiteral("A.glwv"), first.text());
    const QString b = writeFile(QStringLiteral("B.glwv"), second.text());
    // Files given one by one are taken in that order, unlike the content of a folder. "harbour"
    // from B matches the mood that A has just appended, since each file is matched against the
    // table as the one before it left it.
    addAndWait({ a, b });
    ASSERT_EQ(Mood::NumMoods, 38);
    EXPECT_EQ(Mood::Set(37, Tempo), 9) << "the later file wins";
    EXPECT_TRUE(hooks.log.contains(QStringLiteral("scheduleRowsRead")));
    EXPECT_FALSE(hooks.log.join(' ').contains(QStringLiteral("SetMood"))) << "only appended: play undisturbed";
}

TEST_F(MoodImportTest, ABatchThatTakesNothingBeeps)
{
    // The 1000 frames take 2000 bytes, far above 100. The other items fail in their own ways: a
    // name that isn't a sound's, a theme member 4 in a file of one mood, and an empty path, which
    // must not stop the batch either.
    engine.soundfiles.SoundfileMaxSize = 100;
    const QString big = wav(QStringLiteral("Big.wav"), 1000);
    const QString text = writeFile(QStringLiteral("notes.txt"), "hello");
    MoodFileText bad;
    bad.moods = { { QStringLiteral("Harbour") } };
    bad.themes = { { QStringLiteral("All Moods"), { 4 } } };
    const QString broken = writeFile(QStringLiteral("Broken.glwv"), bad.text());
    messages.clear();
    const MoodFileCommands::AddedFiles added = addAndWait({ big, text, broken, QString() });
    EXPECT_FALSE(added.soundfiles);
    EXPECT_FALSE(added.moodFiles);
    EXPECT_FALSE(QFileInfo::exists(soundfiles + QStringLiteral("/Big.wav"))) << "above the size limit";
    EXPECT_GE(modelHooks.beeps, 1);
    EXPECT_FALSE(QFileInfo::exists(MoodsFile::DefaultMoodFilePath()));
}

TEST_F(MoodImportTest, AnExistingSoundfileIsKept)
{
    writeFile(QStringLiteral("Soundfiles/Brook.wav"), "mine");
    // The incoming file has the same name and is a proper sound, yet the one in the folder wins,
    // whatever it holds.
    addAndWait({ wav(QStringLiteral("Brook.wav")) });
    EXPECT_EQ(bytes(soundfiles + QStringLiteral("/Brook.wav")), QByteArray("mine"));
}

// Only what the user chose, and only sound: a name is a claim, and a link
// leads out of what was dropped, at the top as inside a folder.
TEST_F(MoodImportTest, OnlyFilesThatOpenAsSoundAreCopiedAndLinksAreNeverFollowed)
{
    const QString secret = writeFile(QStringLiteral("secret.txt"), "root:x:0:0:root:/root:/bin/bash\n");
    const QString realSound = wav(QStringLiteral("Real.wav"));
    const QString folder = dir.filePath(QStringLiteral("Drop"));
    QDir().mkpath(folder);
    // An ASSERT in a lambda leaves only the lambda, so a link that can't be made marks the test as
    // failed while the rest still runs.
    const auto link = [](const QString& target, const QString& name) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()), 0);
    };
    link(secret, dir.filePath(QStringLiteral("evil.wav")));
    link(secret, folder + QStringLiteral("/inside.aiff"));
    link(realSound, dir.filePath(QStringLiteral("Linked.wav"))); // a sound, but not the one dropped
    // Leads from the folder back to its parent. A walk that followed it would come to "Real.wav"
    // and copy it, and would meet the folder itself again and again.
    link(dir.path(), folder + QStringLiteral("/up")); // a loop out of the drop
    writeFile(QStringLiteral("Drop/fake.wav"), "not a sound at all, only a name");
    writeFile(QStringLiteral("Drop/empty.mp3"), "");

    const MoodFileCommands::AddedFiles added = addAndWait(
        { dir.filePath(QStringLiteral("evil.wav")), dir.filePath(QStringLiteral("Linked.wav")), folder });
    EXPECT_FALSE(added.soundfiles);
    EXPECT_FALSE(added.moodFiles);
    EXPECT_EQ(soundfilesHeld(), QStringList {});
    EXPECT_EQ(modelHooks.beeps, 1);
    EXPECT_TRUE(library.log.isEmpty()) << "nothing taken: no rescan";
}

// Every file chosen or dropped that is named as a sound but is not taken is
// named once, with why, in one notice worded as the folder scan's at start;
// what is taken is copied as before, and no beep: something was taken.
TEST_F(MoodImportTest, EverySoundfileNotTakenIsNamedOnceWithWhy)
{
    // 1024 bytes lets through "Brook.wav" with its 200 bytes of samples but not "Big.wav" with
    // 2000. It is also the "1 KB" of the message.
    engine.soundfiles.SoundfileMaxSize = 1024;
    const QString brook = wav(QStringLiteral("Brook.wav"));
    QDir().mkpath(dir.filePath(QStringLiteral("Drop")));
    writeFile(QStringLiteral("Drop/notes.txt"), "no sound, and not named as one");
    const struct Refused {
        QString name; // chosen itself, or inside the chosen folder "Drop/"
        std::function<void(const QString& name)> make;
        QString why;
    } refused[] = {
        { QStringLiteral("Empty.aiff"), [this](const QString& n) { writeFile(n, ""); },
            QStringLiteral("it does not open as a sound.") },
        { QStringLiteral("Fake.wav"), [this](const QString& n) { writeFile(n, "only a name"); },
            QStringLiteral("it does not open as a sound.") },
        { QStringLiteral("Movie.m4a"), [this](const QString& n) { writeFile(n, "refused by its name"); },
            QStringLiteral(
                "MP4, M4A, AAC and QuickTime movie soundfiles are not supported. Convert it to AIFF, WAV, "
                "FLAC, Ogg or MP3.") },
        { QStringLiteral("Big.wav"), [this](const QString& n) { wav(n, 1000); },
            QStringLiteral("it is larger than 1 KB, the largest soundfile taken.") },
        { QStringLiteral("Coarse.wav"),
            [this](const QString& n) {
                EXPECT_TRUE(SoundfileFixtures::write(dir.filePath(n), SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 44100,
                    1, 100, SoundfileFixtures::sine(440, 44100, 0.5F)));
            },
            QStringLiteral("its samples have fewer than 16 bits.") },
        { QStringLiteral("Linked.wav"),
            [this, &brook](const QString& n) {
                ASSERT_EQ(::symlink(QFile::encodeName(brook).constData(),
                              QFile::encodeName(dir.filePath(n)).constData()),
                    0);
            },
            QStringLiteral("it is a link; add the file it leads to instead.") },
        { QStringLiteral("Drop/Hollow.mp3"), [this](const QString& n) { writeFile(n, ""); },
            QStringLiteral("it does not open as a sound.") },
    };
    // The notice is compared as one string, so order matters. The files are chosen in the order of
    // the table, and the folder is added last, which is why "Drop/Hollow.mp3" has to stay the last
    // entry of the table.
    QStringList chosen { brook };
    QStringList lines;
    for (const Refused& r : refused) {
        const QString path = dir.filePath(r.name);
        r.make(r.name);
        // A file inside the folder isn't chosen by itself; it would otherwise be met twice, and
        // the test wants it named once.
        if (!r.name.startsWith(QLatin1String("Drop/")))
            chosen << path;
        lines << QStringLiteral("\"%1\" can't be played: %2").arg(QFileInfo(path).fileName(), r.why);
    }
    chosen << dir.filePath(QStringLiteral("Drop"));
    messages.clear();

    const MoodFileCommands::AddedFiles added = addAndWait(chosen);
    EXPECT_TRUE(added.soundfiles);
    EXPECT_EQ(soundfilesHeld(), QStringList { QStringLiteral("Brook.wav") });
    EXPECT_EQ(modelHooks.beeps, 0);
    ASSERT_EQ(messages.size(), 1) << qPrintable(messages.join(QLatin1Char('\n')));
    EXPECT_EQ(messages.front().toStdString(),
        (QStringLiteral("Some soundfiles can't be played|") + lines.join(QLatin1Char('\n'))).toStdString());

    // The same files in the soundfiles folder are named alike by its scan.
    messages.clear();
    for (const char* name : { "Empty.aiff", "Movie.m4a" })
        ASSERT_TRUE(QFile::copy(
            dir.filePath(QLatin1String(name)), soundfiles + QLatin1Char('/') + QLatin1String(name)));
    engine.soundfileFolder.ScanSoundfilesFolder();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front().toStdString(),
        (QStringLiteral("Some soundfiles can't be played|") + lines.at(0) + QLatin1Char('\n') + lines.at(2))
            .toStdString());
}

// With no size limit set, a drop still takes no soundfile beyond the import
// ceiling: a 2 GB sparse WAV is refused from its size alone, unread.
TEST_F(MoodImportTest, AHugeSoundfileIsRefusedWithoutBeingReadOrCopied)
{
    const QString huge = wav(QStringLiteral("Huge.wav"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Only the length changes. The file still begins with the header of a proper WAV, so it
        // isn't its start that gets it refused.
        ASSERT_TRUE(f.resize(2LL * 1024 * 1024 * 1024)); // sparse: no disk space used
    }
    const QString brook = wav(QStringLiteral("Brook.wav"));
    ASSERT_EQ(engine.soundfiles.SoundfileMaxSize, 0);
    const MoodFileCommands::AddedFiles added = addAndWait({ huge, brook });
    EXPECT_TRUE(added.soundfiles);
    // The refusal is for that one file only: the batch goes on and takes the next.
    EXPECT_EQ(soundfilesHeld(), QStringList { QStringLiteral("Brook.wav") });
    EXPECT_EQ(bytes(soundfiles + QStringLiteral("/Brook.wav")), bytes(brook));
}

// The disk work leaves the main thread free: the call returns at once, the
// progress reaches the info label through the event loop, and the batch's
// end (one rescan, however many files) comes after.
TEST_F(MoodImportTest, ABatchRunsOffTheMainThreadWithProgressAndOneRescan)
{
    const QString folder = dir.filePath(QStringLiteral("Many"));
    QDir().mkpath(folder);
    for (int i = 0; i < 40; ++i)
        wav(QStringLiteral("Many/Sound %1.wav").arg(i), 10);
    std::optional<MoodFileCommands::AddedFiles> added;
    MoodFileCommands::AddToFiles(
        engine, { folder }, [&](const MoodFileCommands::AddedFiles& a) { added = a; });
    // The result can't arrive before events are processed, so this holds however fast the thread
    // is.
    EXPECT_FALSE(added) << "the call returned before the batch ended";
    EXPECT_TRUE(MoodFileCommands::AddingFiles());
    while (!added)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(added->soundfiles);
    EXPECT_FALSE(MoodFileCommands::AddingFiles());
    EXPECT_EQ(soundfilesHeld().size(), 40);
    EXPECT_EQ(library.log, QStringList { QStringLiteral("GetSoundfiles") });
    // Progress labels may differ from run to run, so only the final one, which counts all 40
    // files, is looked for.
    EXPECT_TRUE(hooks.labels.contains(QStringLiteral("Copying soundfiles: 40 of 40")))
        << qPrintable(hooks.labels.join(" / "));
}

// A batch stopped at quit leaves no half-copied file and no temporary file,
// and nothing of it is merged or told afterwards.
TEST_F(MoodImportTest, AStoppedBatchLeavesNothingHalfDone)
{
    const QString long1 = dir.filePath(QStringLiteral("Long.wav"));
    // 30 seconds in stereo with 16 bits make about 5.3 million bytes, which gives the stop a
    // chance to fall within the copy.
    ASSERT_TRUE(SoundfileFixtures::write(long1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 44100 * 30,
        SoundfileFixtures::sine(220, 44100, 0.5F)));
    MoodFileText file;
    file.moods = { { QStringLiteral("Harbour") } };
    const QString moods = writeFile(QStringLiteral("A.glwv"), file.text());
    bool finished = false;
    MoodFileCommands::AddToFiles(
        engine, { long1, moods }, [&](const MoodFileCommands::AddedFiles&) { finished = true; });
    MoodFileCommands::StopAddingFiles();
    // Gives a result that was already queued the chance to arrive. The callback must still not run
    // once the batch has been stopped.
    QCoreApplication::processEvents();
    EXPECT_FALSE(finished);
    EXPECT_FALSE(MoodFileCommands::AddingFiles());
    const QStringList held = soundfilesHeld();
    // How far the thread got before the stop isn't fixed, so two results are right: no file, or
    // the complete one. A temporary file would fit neither.
    EXPECT_TRUE(held.isEmpty() || held == QStringList { QStringLiteral("Long.wav") }) << qPrintable(held.join(' '));
    if (!held.isEmpty()) {
        EXPECT_EQ(bytes(soundfiles + QStringLiteral("/Long.wav")), bytes(long1)) << "whole, or not at all";
    }
    EXPECT_EQ(Mood::NumMoods, 37);
    EXPECT_TRUE(messages.isEmpty());
}

// Cancelled in the middle of a copy: the piece written so far goes again.
TEST_F(MoodImportTest, ACopyCancelledMidwayLeavesNothing)
{
    const QString source = dir.filePath(QStringLiteral("Long.wav"));
    ASSERT_TRUE(SoundfileFixtures::write(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 44100 * 30,
        SoundfileFixtures::sine(220, 44100, 0.5F)));
    // Makes sure that the source is long enough for the copy to be cut off partway; a short one
    // might be finished before the question that cancels it.
    ASSERT_GT(QFileInfo(source).size(), 3 << 20);
    // Questions 1 and 2 belong to the walk and the file loop, 3 and 4 let two pieces through, and
    // the fifth gives 5 > 4 and cancels. A change in how often the code asks moves the point of
    // the stop, and this number has to follow.
    int asked = 0;
    SoundfileIntake::Batch batch;
    batch.items = { source };
    batch.destination = soundfiles;
    batch.sizeLimit = engine.soundfileFolder.ImportSizeLimit();
    // The walk asks once, the file loop once, then every piece: the third
    // piece is not written.
    const SoundfileIntake::Outcome outcome = SoundfileIntake::Run(batch, {}, [&] { return ++asked > 4; });
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.soundfilesTaken);
    // Being cancelled isn't a failure of the copy, so the file must not be reported as one that
    // couldn't be copied.
    EXPECT_TRUE(outcome.failedCopies.isEmpty());
    EXPECT_EQ(soundfilesHeld(), QStringList {});
}

// A copied soundfile takes what the user's umask gives a new file.
TEST_F(MoodImportTest, ACopiedSoundfileTakesThePermissionsTheUmaskGivesANewFile)
{
    const QString source = dir.filePath(QStringLiteral("Rain.wav"));
    ASSERT_TRUE(SoundfileFixtures::write(
        source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 4410, SoundfileFixtures::sine(220, 44100, 0.5F)));
    // A new file starts from 0666 and loses the bits of the mask: 022 leaves 0644 and 077 leaves
    // 0600. Taking over the permissions of the source would give the same result both times and
    // fail one case.
    for (const auto& [umask, permissions] : { std::pair<mode_t, mode_t> { 022, 0644 }, { 077, 0600 } }) {
        SCOPED_TRACE(umask);
        const ScopedUmask mask(umask);
        // An existing soundfile is kept, so the copy from the first round would stay, with its old
        // permissions, and the second mask would never be tried.
        QFile::remove(soundfiles + QStringLiteral("/Rain.wav"));
        SoundfileIntake::Batch batch;
        batch.items = { source };
        batch.destination = soundfiles;
        batch.sizeLimit = engine.soundfileFolder.ImportSizeLimit();
        const SoundfileIntake::Outcome outcome = SoundfileIntake::Run(batch, {}, [] { return false; });
        ASSERT_TRUE(outcome.soundfilesTaken);
        EXPECT_EQ(ScopedUmask::permissionsOf(soundfiles + QStringLiteral("/Rain.wav")), permissions);
    }
}

// A dropped name that Qt would read as a resource path (":Rain.wav") still
// lands in the soundfiles folder, never in the working directory.
TEST_F(MoodImportTest, ANameStartingWithAColonLandsInTheSoundfilesFolder)
{
    // Joined by hand, because QDir::filePath treats a name with a leading colon as absolute and
    // would return it without the folder.
    const QString source = dir.path() + QStringLiteral("/:Rain.wav");
    ASSERT_TRUE(SoundfileFixtures::write(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 4410,
        SoundfileFixtures::sine(220, 44100, 0.5F)));
    SoundfileIntake::Batch batch;
    batch.items = { source };
    batch.destination = soundfiles;
    batch.sizeLimit = engine.soundfileFolder.ImportSizeLimit();
    const SoundfileIntake::Outcome outcome = SoundfileIntake::Run(batch, {}, [] { return false; });
    EXPECT_TRUE(outcome.soundfilesTaken);
    EXPECT_EQ(soundfilesHeld(), QStringList { QStringLiteral(":Rain.wav") });
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("./:Rain.wav"))));
}

// The import checks the values it takes as the mood file's reader does:
// what no mood can use is brought within range, told once, naming the file.
TEST_F(MoodImportTest, OutOfRangeValuesAreBroughtWithinRangeWithOneMessage)
{
    const double huge = 2147483647.0;
    MoodFileText file;
    FileMood harbour(QStringLiteral("Harbour"));
    FileMood rainy(QStringLiteral("rainy day"));
    for (int c = 0; c < kMoodColumns; ++c) {
        // Copying all the columns of a built-in mood keeps the count in the message exact: the
        // zeros written otherwise could be out of range in some columns and add to it.
        harbour.values[c] = Mood::Set(0, c); // in range, but for the cases below
        rainy.values[c] = Mood::Set(0, c);
    }
    // Four values of "Harbour" and two of "Rainy Day" are changed, which makes the 6 of the
    // message. Indexes such as the scale go to the last one there is, other values to the nearest
    // end of their range, so the large negative tempo becomes 0.
    harbour.values[Scale] = 99;
    harbour.values[NotePattern] = 99;
    harbour.values[Instrument] = 9999;
    harbour.values[ModulationPeriod + 1] = huge;
    rainy.values[MaxNotes + 2] = huge;
    rainy.values[Tempo] = -huge;
    file.moods = { harbour, rainy };
    messages.clear();
    ASSERT_TRUE(import(file, QStringLiteral("Hostile.glwv")));

    ASSERT_EQ(Mood::NumMoods, 38);
    EXPECT_EQ(Mood::Set(37, Scale), MoodTables::NumScales - 1);
    EXPECT_EQ(Mood::Set(37, NotePattern), Mood::notePattern.size() - 1);
    EXPECT_EQ(Mood::Set(37, Instrument), 128);
    EXPECT_EQ(Mood::Set(37, ModulationPeriod + 1), 60);
    EXPECT_EQ(Mood::SetTemp(37, Instrument), 128);
    const int rainyRow = static_cast<int>(Mood::Name.indexOf(QStringLiteral("Rainy Day")));
    ASSERT_GE(rainyRow, 0);
    EXPECT_EQ(Mood::Set(rainyRow, MaxNotes + 2), 16);
    EXPECT_EQ(Mood::Set(rainyRow, Tempo), 0);
    ASSERT_EQ(messages.size(), 1) << qPrintable(messages.join('\n'));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\"Hostile.glwv\""))) << qPrintable(messages[0]);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("6 values were brought within"))) << qPrintable(messages[0]);
}

TEST_F(MoodImportTest, NothingChosenOrDroppedDoesNothing)
{
    chooser.answer = {};
    MoodFileCommands::AddMoodFiles(engine, nullptr);
    // A web address isn't a local file, so the drop has nothing to take. It also stays silent,
    // while a batch whose files are all refused beeps.
    MoodFileCommands::DroppedFiles(engine, { QUrl(QStringLiteral("https://example.org/a.wav")) });
    EXPECT_EQ(modelHooks.beeps, 0);
    ASSERT_EQ(chooser.requests.size(), 1U);
    const FileRequest& r = chooser.requests[0];
    EXPECT_EQ(r.kind, FileRequest::Kind::OpenSeveral);
    EXPECT_EQ(r.title, QStringLiteral("Add Mood File(s)"));
    EXPECT_EQ(r.prompt, QStringLiteral("Select the file(s) to Add"));
    EXPECT_EQ(r.actionCaption, QStringLiteral("Add"));
    EXPECT_EQ(r.cancelCaption, QStringLiteral("Cancel"));
}

// --- The File menu's mood-file commands -------------------------------------------

TEST_F(MoodImportTest, SaveSelectedMoodsWritesThoseMoodsInListOrderAndKeepsTheCurrentFile)
{
    MoodFileName::MoodsFileName = dir.filePath(QStringLiteral("Current.glwv"));
    MoodFileName::MoodsFilenameDisplayable = QStringLiteral("Current.glwv");
    const QString subset = dir.filePath(QStringLiteral("Subset.glwv"));
    chooser.answer = { subset };
    // The rows are given out of order and written as 2, 5 and 20. With three header lines and 82
    // lines for a mood, their names are at 3, 85 and 167.
    MoodFileCommands::SaveSelectedMoods({ 20, 2, 5 }, nullptr);

    EXPECT_EQ(library.log, QStringList { QStringLiteral("savesDue") });
    // Saving a selection writes to another file, but the user goes on working with the current
    // one, so neither its path nor the name shown may change.
    EXPECT_EQ(MoodFileName::MoodsFileName, dir.filePath(QStringLiteral("Current.glwv")));
    EXPECT_EQ(MoodFileName::MoodsFilenameDisplayable, QStringLiteral("Current.glwv"));
    const QStringList written = lines(subset);
    ASSERT_GT(written.size(), 3);
    EXPECT_EQ(written[1], QStringLiteral("3"));
    EXPECT_EQ(written[3], Mood::Name[2]);
    EXPECT_EQ(written[3 + 82], Mood::Name[5]);
    EXPECT_EQ(written[3 + 2 * 82], Mood::Name[20]);
    ASSERT_EQ(chooser.requests.size(), 1U);
    EXPECT_EQ(chooser.requests[0].title, QStringLiteral("Save Mood File"));
    EXPECT_EQ(chooser.requests[0].prompt, QStringLiteral("Enter Save Filename"));
    EXPECT_EQ(chooser.requests[0].actionCaption, QStringLiteral("Save"));
}

TEST_F(MoodImportTest, SaveSelectedMoodsWithoutRowsOrWithTheDialogCancelledWritesNothing)
{
    MoodFileCommands::SaveSelectedMoods({}, nullptr);
    EXPECT_EQ(messages, QStringList { QStringLiteral("No rows (Moods) are selected.|Select some Moods and try again...") });
    // Without any rows the command stops before the dialog, so the user isn't asked for a file
    // name in vain.
    EXPECT_TRUE(chooser.requests.empty());
    chooser.answer = {};
    MoodFileCommands::SaveSelectedMoods({ 1 }, nullptr);
    EXPECT_TRUE(library.log.isEmpty()) << "cancelled: neither file written";
    // The sum over both calls, the one without rows and the one cancelled.
    EXPECT_EQ(modelHooks.beeps, 2);
}

TEST_F(MoodImportTest, ASaveIntoAFolderThatCannotBeWrittenIsRefused)
{
    // A plain file in place of the folder can't take new files whatever rights the user has, so
    // the test doesn't depend on who runs it.
    const QString notAFolder = writeFile(QStringLiteral("plain"), "x");
    chooser.answer = { notAFolder + QStringLiteral("/Moods.glwv") };
    EXPECT_FALSE(MoodFileCommands::GetSaveMoodsFile(nullptr));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
        QStringLiteral("Can't save to this folder (it's write protected):|'%1'").arg(notAFolder));
}

TEST_F(MoodImportTest, SaveAsMakesTheNewFileCurrent)
{
    const QString other = dir.filePath(QStringLiteral("Other.glwv"));
    chooser.answer = { other };
    MoodFileCommands::SaveAllMoods(nullptr);
    // Unlike the save of selected moods, this one moves the user over to the new file, and the
    // label follows.
    EXPECT_EQ(MoodFileName::MoodsFileName, other);
    EXPECT_EQ(lines(other).value(1), QStringLiteral("37"));
    EXPECT_EQ(hooks.labels.value(hooks.labels.size() - 1).contains(QStringLiteral("Other")), true);
}

TEST_F(MoodImportTest, NewMoodFileSavesTheUsersMoodsFirstThenStartsFromTheBuiltIns)
{
    MoodFileName::MoodsFileName = dir.filePath(QStringLiteral("Mine.glwv"));
    MoodFileText file;
    file.moods = { { QStringLiteral("Harbour") } };
    ASSERT_TRUE(import(file));
    ScheduleTable::schedule.redim(1, 4);
    // Row 37 is the mood just imported. It is gone once the built-in table with rows 0 to 36 is
    // back, so a schedule row that names it has to go too.
    ScheduleTable::schedule(0, 0) = 37;
    const QString fresh = dir.filePath(QStringLiteral("Fresh.glwv"));
    chooser.answer = { fresh };
    MoodFileCommands::SaveNewMoodFile(nullptr);

    // The old file has 38 moods and the new one 37. The order matters: if the table were reset
    // before the first save, the imported mood would be lost from both files.
    EXPECT_EQ(lines(dir.filePath(QStringLiteral("Mine.glwv"))).value(1), QStringLiteral("38"));
    EXPECT_EQ(MoodFileName::MoodsFileName, fresh);
    EXPECT_EQ(Mood::NumMoods, 37);
    EXPECT_EQ(lines(fresh).value(1), QStringLiteral("37"));
    EXPECT_EQ(ScheduleTable::schedule.rows(), 0) << "no row may name a mood the new table lacks";
}

TEST_F(MoodImportTest, OpenMoodFileCancelledDoesNothing)
{
    // The chooser's answer is empty from the start, which counts as cancelled. The dialog is asked
    // for once, and after that neither a beep nor a change of the table may follow.
    MoodFileCommands::OpenMoodFile(nullptr);
    ASSERT_EQ(chooser.requests.size(), 1U);
    EXPECT_EQ(chooser.requests[0].title, QStringLiteral("Open Mood File"));
    EXPECT_EQ(chooser.requests[0].prompt, QStringLiteral("Select the Mood File to Open"));
    EXPECT_EQ(modelHooks.beeps, 0);
    EXPECT_TRUE(hooks.log.isEmpty());
}

} // namespace
