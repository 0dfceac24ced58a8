/*
 * Exercises the commands that add, reset and restore moods, comparing the mood tables, the themes
 * and the session copies before and after. One recorder stands in for both hook interfaces, so a
 * test can compare the exact sequence of calls that a command makes to the rest of the program.
 * The fixture also collects questions and error messages, and a message that a test does not clear
 * itself fails it at the end. Tests that prepare their own moods empty the log first, so that it
 * holds just the calls of the command under test.
 */
#include "model/mood_library.h"

#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_tables.h"
#include "model/mood_lists.h"
#include "model/scales.h"
#include "model/soundfile_groups.h"
#include "scripted_asker.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/my_msg.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace {

// Every call up out of the model, in order, as "Name" or "Name argument".
class LibraryRecorder : public MoodLibraryHooks, public MoodModelHooks {
public:
    void SetMood(int m) override { log << QStringLiteral("SetMood %1").arg(m); }
    void LoadDefaultSynth() override { log << QStringLiteral("LoadDefaultSynth"); }
    void GetSoundfiles() override { log << QStringLiteral("GetSoundfiles"); }
    // The flag is logged as a number, so false reads "SetSoundfileChgAll 0".
    void SetSoundfileChgAll(bool all) override { log << QStringLiteral("SetSoundfileChgAll %1").arg(all); }
    void StartPlaying() override { log << QStringLiteral("StartPlaying"); }
    void moodFileChanged() override { log << QStringLiteral("moodFileChanged"); }
    void savesDue() override { log << QStringLiteral("savesDue"); }
    void moodsResetStarted() override { log << QStringLiteral("moodsResetStarted"); }
    void themesChanged(int theme) override { log << QStringLiteral("themesChanged %1").arg(theme); }
    void moodChanged(int mood) override { log << QStringLiteral("moodChanged %1").arg(mood); }
    void moodRowHighlighted(int row) override { log << QStringLiteral("moodRowHighlighted %1").arg(row); }

    // Shared by both interfaces, which makes the order of calls between them visible too.
    QStringList log;
};

// Copies one mood's columns into a vector, so that whole rows compare with a single EXPECT_EQ.
std::vector<double> row(const Array2D<double>& table, int m)
{
    std::vector<double> values;
    for (int c = 0; c < kMoodColumns; ++c)
        values.push_back(table(m, c));
    return values;
}

// MoodSetup loads the built-in mood into shared state: besides Mood::Data it sets Mood::theName,
// which some tests compare right after calling this.
std::vector<double> builtinRow(int b)
{
    Mood::MoodSetup(b);
    return Mood::Data;
}

class MoodLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
        Globals::resetModuleState();
        Mood::resetModuleState();
        Mood::SetupNotes();
        Mood::InitInstNames();
        Mood::InitMoods(Mood::NumBuiltinMoods);
        // Installed after InitMoods, so the calls made while the tables are built stay out of the
        // log.
        Mood::setHooks(&hooks);
        Mood::setLibraryHooks(&hooks);
        // Answers 1 to any question and keeps it, so an empty sheets proves that a command asked
        // nothing.
        asker.answerWith([this](const Question& r) {
            sheets.push_back(r);
            return 1;
        });
    }
    void TearDown() override
    {
        // The hooks are a member of the fixture, so Mood must let go of the pointers before the
        // fixture is destroyed.
        Mood::setHooks(nullptr);
        Mood::setLibraryHooks(nullptr);
        ErrorReporter::resetForTests();
        EXPECT_TRUE(reported.isEmpty()) << reported.join(QStringLiteral("; ")).toStdString();
    }

    // The commands ask nothing: any question would land here.
    ScriptedAsker asker;
    LibraryRecorder hooks;
    std::vector<Question> sheets;
    QStringList reported;
};

} // namespace

TEST_F(MoodLibraryTest, NewMoodCopiesThePlayingMoodToTheTopOfAllMoods)
{
    // The built-in moods take numbers 0 to 36, so the copy of mood 4 becomes number 37.
    Mood::Num = 4;
    Mood::Set(4, Tempo) = 7; // the current values, not the session copy
    EXPECT_EQ(Mood::NewMoodSource(), 4);
    EXPECT_TRUE(Mood::NewMood());
    EXPECT_TRUE(sheets.empty());

    ASSERT_EQ(Mood::NumMoods, 38);
    EXPECT_EQ(Mood::Name.at(37), QStringLiteral("New Mood"));
    // Column 0 of a theme's row holds its number of moods and the list starts at column 1, so this
    // is the top place.
    EXPECT_EQ(Mood::ThemeRef(0, 1), 37);
    EXPECT_EQ(row(Mood::Set, 37), row(Mood::Set, 4));
    EXPECT_EQ(Mood::SoundFileList.at(37), Mood::SoundFileList.at(4));
    EXPECT_EQ(hooks.log.count(QStringLiteral("moodFileChanged")), 1);

    Mood::NewMood();
    EXPECT_EQ(Mood::Name.at(38), QStringLiteral("New Mood")) << "a second one, with the same name";
}

TEST_F(MoodLibraryTest, NewMoodCopiesTheHighlightedMoodToItsRowOfAUserTheme)
{
    Mood::ThemeNum = 1;
    // Rows count from zero and the moods start at column 1, so row 1 is column 2.
    Mood::HighlightedRow = 1;
    const int source = Mood::ThemeRef(1, 2);
    const int count = Mood::ThemeRef(1, 0);
    EXPECT_EQ(Mood::NewMoodSource(), source);
    Mood::NewMood();
    EXPECT_EQ(Mood::ThemeRef(1, 0), count + 1);
    // The copy takes the highlighted place, column 2, and pushes its source to column 3.
    EXPECT_EQ(Mood::ThemeRef(1, 2), 37);
    EXPECT_EQ(Mood::ThemeRef(1, 3), source) << "the highlighted mood moves down one row";
    EXPECT_EQ(row(Mood::Set, 37), row(Mood::Set, source));
}

TEST_F(MoodLibraryTest, NewMoodWithoutAMoodToCopyIsAFailureThatAddsNothing)
{
    Mood::ThemeNum = 1;
    Mood::HighlightedRow = Mood::ThemeRef.cols(); // beyond the theme table
    EXPECT_EQ(Mood::NewMoodSource(), -1);
    EXPECT_FALSE(Mood::NewMood());
    EXPECT_EQ(Mood::NumMoods, 37);
    EXPECT_EQ(reported.size(), 1);
    // The message was expected; left in the list, it would fail the check in TearDown.
    reported.clear();
    EXPECT_TRUE(hooks.log.isEmpty());
}

TEST_F(MoodLibraryTest, ResetAllBringsBackTheBuiltInMoodsOnTheDefaultFileAndWritesBothFiles)
{
    // Three moods more than the built-in 37, so the reset has to shrink the tables as well as
    // refill them.
    Mood::InitMoods(40);
    Mood::Set(3, Tempo) = 9;
    Mood::Name[5] = QStringLiteral("Mine");
    Mood::UserMoodNums = { 3, 6 };
    Mood::NumUserMoods = 2;
    MoodFileName::MoodsFileName = QStringLiteral("/some/file.glwv");
    MoodFileName::MoodsFilenameDisplayable = QStringLiteral("file");
    // Mood 38 does not survive the reset, so playing moves to the last one left, which is why the
    // log below has "SetMood 36".
    Mood::Num = 38;
    hooks.log.clear();

    EXPECT_TRUE(Mood::ResetAll());
    EXPECT_TRUE(sheets.empty());

    ASSERT_EQ(Mood::NumMoods, 37);
    for (int m = 0; m < 37; ++m) {
        // This comparison has to come first: builtinRow also loads the theName that the next line
        // reads.
        EXPECT_EQ(row(Mood::Set, m), builtinRow(m)) << m;
        EXPECT_EQ(Mood::Name.at(m), Mood::theName) << m;
    }
    EXPECT_TRUE(Mood::UserMoodNums.empty());
    EXPECT_EQ(Mood::NumUserMoods, 0);
    EXPECT_TRUE(MoodFileName::MoodsFileName.isEmpty());
    EXPECT_EQ(MoodFileName::MoodsFilenameDisplayable, QStringLiteral("GlimWaver Moods"));
    // The whole list is compared, so an extra call fails as surely as a missing or misplaced one.
    // The saves come last, once the tables are restored and playing has started.
    EXPECT_EQ(hooks.log,
        QStringList({ QStringLiteral("moodsResetStarted"), QStringLiteral("LoadDefaultSynth"),
            QStringLiteral("SetSoundfileChgAll 0"), QStringLiteral("themesChanged 0"),
            QStringLiteral("GetSoundfiles"), QStringLiteral("SetMood 36"), QStringLiteral("StartPlaying"),
            QStringLiteral("savesDue") }));
}

TEST_F(MoodLibraryTest, ANewMoodFileStartsFromTheBuiltInMoodsAndSavesNothing)
{
    Mood::InitMoods(40);
    Mood::UserMoodNums = { 3 };
    Mood::NumUserMoods = 1;
    MoodFileName::MoodsFileName = QStringLiteral("/some/file.glwv");
    // Mood 2 exists both before and after the reset, so it stays the chosen mood.
    Mood::Num = 2;
    hooks.log.clear();
    Mood::SetupMoodsFile();
    EXPECT_EQ(Mood::NumMoods, 37);
    EXPECT_TRUE(Mood::UserMoodNums.empty());
    EXPECT_EQ(MoodFileName::MoodsFileName, QStringLiteral("/some/file.glwv"));
    // Unlike ResetAll, this keeps the file name and logs neither savesDue nor StartPlaying.
    EXPECT_EQ(hooks.log,
        QStringList({ QStringLiteral("LoadDefaultSynth"), QStringLiteral("themesChanged 0"),
            QStringLiteral("SetMood 2") }));
    EXPECT_TRUE(sheets.empty());
}

TEST_F(MoodLibraryTest, RestoringSessionValuesBringsBackValuesNameAndSoundfiles)
{
    const std::vector<double> before = row(Mood::Set, 6);
    const QString name = Mood::Name.at(6);
    const QString soundfiles = Mood::SoundFileList.at(6);
    // Only the current tables are edited; the session copies keep the earlier values, and the
    // restore reads those.
    Mood::Set(6, Tempo) = 9;
    Mood::Name[6] = QStringLiteral("Edited");
    Mood::SoundFileList[6] = Mood::kNoSoundfileList;
    Mood::Set(2, Tempo) = 8;
    Mood::Num = 6;

    // The second argument is a position in the list, not a mood: position 0 of { 6, 0 } is 6, the
    // row highlighted afterwards. Mood 0 is listed too but, neither edited nor playing, leaves no
    // entry in the log.
    EXPECT_TRUE(Mood::RestoreSessionSettings({ 6, 0 }, 0));
    EXPECT_EQ(row(Mood::Set, 6), before);
    EXPECT_EQ(Mood::Name.at(6), name);
    EXPECT_EQ(Mood::SoundFileList.at(6), soundfiles);
    EXPECT_EQ(Mood::Set(2, Tempo), 8) << "only the rows asked for";
    EXPECT_EQ(hooks.log,
        QStringList({ QStringLiteral("moodChanged 6"), QStringLiteral("SetMood 6"),
            QStringLiteral("moodRowHighlighted 6"), QStringLiteral("savesDue") }));
    EXPECT_EQ(Mood::HighlightedRow, 6);

    hooks.log.clear();
    // An empty list returns false and makes no calls, so no save is requested for nothing.
    EXPECT_FALSE(Mood::RestoreSessionSettings({}, -1));
    EXPECT_TRUE(hooks.log.isEmpty());
}

TEST_F(MoodLibraryTest, RestoringOriginalsFindsTheScaleAndPatternsByName)
{
    // Mood 0's built-in scale and first pattern have moved; the scale list
    // has lost the name of mood 1's scale.
    const std::vector<double> original0 = builtinRow(0);
    const int scale0 = static_cast<int>(original0.at(Scale));
    const int pattern0 = static_cast<int>(original0.at(NotePattern));
    ASSERT_LT(scale0 + 1, Mood::ScaleName.size());
    // The built-in data stores the scale as an index. After the swap the same name sits one place
    // higher, so copying the index unchanged would select the wrong scale; the note pattern below
    // works alike.
    Mood::ScaleName.swapItemsAt(scale0, scale0 + 1);
    ASSERT_LT(pattern0 + 1, Mood::notePatternName.size());
    Mood::notePatternName.swapItemsAt(pattern0, pattern0 + 1);
    Mood::Set(0, Tempo) = 9;
    // The session copy is spoilt as well, to show that restoring the originals rewrites it along
    // with the current values.
    Mood::SetTemp(0, Tempo) = 9;
    // A mood is matched to its built-in original by name, so this rename makes mood 3 impossible
    // to restore and its Tempo must stay 9.
    Mood::Name[3] = QStringLiteral("Renamed");
    Mood::Set(3, Tempo) = 9;
    Mood::Num = 0;

    // Returns true because mood 0 was restored. Position 1 of { 0, 3 } still highlights row 3,
    // although that mood itself was skipped.
    EXPECT_TRUE(Mood::RestoreOriginalSettings({ 0, 3 }, 1));
    EXPECT_EQ(Mood::Set(0, Scale), scale0 + 1);
    EXPECT_EQ(Mood::Set(0, NotePattern), pattern0 + 1);
    EXPECT_EQ(Mood::Set(0, Tempo), original0.at(Tempo));
    EXPECT_EQ(row(Mood::SetTemp, 0), row(Mood::Set, 0)) << "the restored values are the session values too";
    EXPECT_EQ(Mood::SaveSoundFileList.at(0), Mood::SoundFileList.at(0));
    EXPECT_EQ(Mood::CurrentSoundfileRow.at(0), -1);
    EXPECT_EQ(Mood::Set(3, Tempo), 9) << "a renamed mood has no original";
    EXPECT_EQ(hooks.log,
        QStringList({ QStringLiteral("moodChanged 0"), QStringLiteral("SetMood 0"),
            QStringLiteral("moodRowHighlighted 3") }));

    // Afterwards the session copy gives the built-in values again.
    Mood::Set(0, Tempo) = 2;
    Mood::RestoreSessionSettings({ 0 }, 0);
    EXPECT_EQ(Mood::Set(0, Tempo), original0.at(Tempo));
}

TEST_F(MoodLibraryTest, AScaleWhoseNameIsGoneKeepsItsIndexWithinTheList)
{
    int m = 0;
    // Looks for a built-in mood whose scale index is at least 1, so that there is a lower index to
    // fall back to. The loop stops at the last mood, and the assertion below catches the case
    // where none fits.
    while (m < Mood::NumBuiltinMoods - 1 && builtinRow(m).at(Scale) < 1)
        ++m;
    const int scale = static_cast<int>(builtinRow(m).at(Scale));
    ASSERT_GT(scale, 0);
    Mood::ScaleName[scale] = QStringLiteral("Gone");
    // With this count the valid indexes end at scale - 1. The name search fails, the old index is
    // one too high, and it is brought down to the last valid one: with 5 scales, index 5 becomes
    // 4.
    MoodTables::NumScales = scale; // the list ends before it
    Mood::RestoreOriginalSettings({ m }, 0);
    EXPECT_EQ(Mood::Set(m, Scale), scale - 1);

    hooks.log.clear();
    Mood::Name[m] = QStringLiteral("Nothing Built In");
    // With no listed mood restored the result is false and even the highlight is left alone,
    // unlike a list where at least one mood has an original.
    EXPECT_FALSE(Mood::RestoreOriginalSettings({ m }, 0));
    EXPECT_TRUE(hooks.log.isEmpty()) << "nothing restored, nothing highlighted";
}

TEST_F(MoodLibraryTest, CheckForNewMoodsAppendsTheLaterBuiltInMoodsOnce)
{
    // Leaves out the last nine built-in moods, 28 to 36, which are the ones to be appended.
    Mood::InitMoods(28);
    hooks.log.clear();
    EXPECT_EQ(Mood::check4newMoods(), 9);
    ASSERT_EQ(Mood::NumMoods, 37);
    EXPECT_EQ(Mood::ThemeRef(0, 0), 37);
    for (int n = 28; n < 37; ++n) {
        // Mood n lands in column n + 1, since column 0 holds the count.
        EXPECT_EQ(Mood::ThemeRef(0, n + 1), n);
        // Also sets theName to the name of mood n for the NameTemp check below.
        EXPECT_EQ(row(Mood::Set, n), builtinRow(n)) << n;
        EXPECT_EQ(row(Mood::SetTemp, n), row(Mood::Set, n));
        EXPECT_EQ(Mood::NameTemp.at(n), Mood::theName);
        EXPECT_EQ(Mood::SaveSoundFileList.at(n), Mood::SoundFileList.at(n));
    }
    EXPECT_EQ(hooks.log, QStringList({ QStringLiteral("themesChanged 0") }));
    // The nine are now found by name, so a second call adds nothing.
    EXPECT_EQ(Mood::check4newMoods(), 0);

    // Names match in any capitalisation.
    Mood::InitMoods(37);
    for (int n = 28; n < 37; ++n)
        Mood::Name[n] = Mood::Name.at(n).toUpper();
    EXPECT_EQ(Mood::check4newMoods(), 0);
    EXPECT_EQ(Mood::NumMoods, 37);
}

TEST_F(MoodLibraryTest, CreateSavesOnlyWhenTheWindowMadeAMood)
{
    for (bool creates : { false, true }) {
        hooks.log.clear();
        // Starts out true so that a leftover flag would show: in the first pass the callback sets
        // it to false and no change may be reported, which means Create has to read the flag after
        // the callback has run.
        Mood::Created = true;
        int shown = 0;
        Mood::Create([&] {
            ++shown;
            Mood::Created = creates;
        });
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(hooks.log.count(QStringLiteral("moodFileChanged")), creates ? 1 : 0);
    }
}
