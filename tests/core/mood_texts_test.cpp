/*
 * Checks the display texts MoodTexts builds from the mood table, the soundfile lists, the sleep
 * and wake times and the schedule. Much of that input is static state, so the fixture resets it
 * and fills the mood and instrument tables before each test. The tests then write cells, lists or
 * flags directly and compare the returned strings. Errors reported on the way are collected and
 * fail the test in TearDown.
 */
#include "core/mood_texts.h"

#include "engine/mood_sound.h"
#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/mood_lists.h"
#include "model/scales.h"
#include "model/mood_sound_notes.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "state/text_file_values.h"
#include "state/time_of_day_table.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class MoodTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        // The handler keeps a pointer to this fixture, which is why TearDown calls resetForTests
        // again before the fixture is destroyed.
        ErrorReporter::setPresenter([this](const QString&, const QString& m) { reported << m; });
        Globals::resetModuleState();
        Mood::resetModuleState();
        MoodSound::resetModuleState();
        ScheduleTable::resetModuleState();
        // The tables are filled only after the resets, so each test sees fresh moods and names
        // whatever the one before it wrote.
        Mood::SetupNotes();
        Mood::InitMoods(37);
        Mood::InitInstNames();
    }
    void TearDown() override
    {
        // A test whose own checks all pass still fails here if anything was reported, with the
        // messages as the explanation.
        EXPECT_TRUE(reported.isEmpty()) << reported.join(QLatin1Char('\n')).toStdString();
        MoodSound::resetModuleState();
        ErrorReporter::resetForTests();
    }
    // Builds a list entry: twelve digits and then the file name. The formatted text leaves the
    // digits out.
    static QString entry(const QString& name) { return QStringLiteral("001000100050") + name; }
    QStringList reported;
    MoodEngine engine;
};

TEST_F(MoodTextsTest, MoodNameWithKeyWrapsAroundTheOctave)
{
    // The key shown is key plus offset modulo 12, counted from C: 2 + 11 = 13 gives 1, C#, and 11
    // + 11 = 22 gives 10, A#. The huge values stop at the int limits: 2147483647 leaves 7, G, and
    // -2147483648 leaves -8, which wraps up to 4, E.
    struct Case {
        double key;
        int offset;
        const char* text;
    } cases[] = { { 2, 11, "Rain (key of C#)" }, { 11, 11, "Rain (key of A#)" }, { 0, 0, "Rain (key of C)" },
        // A damaged file's key is limited to the whole-number range, never cast.
        { 1e64, 0, "Rain (key of G)" }, { -1e64, 0, "Rain (key of E)" } };
    Mood::Name[Mood::Num] = QStringLiteral("Rain");
    for (const Case& c : cases) {
        Mood::Set(Mood::Num, 12) = c.key;
        Mood::ScaleKeyOffset = c.offset;
        EXPECT_EQ(MoodTexts::MoodAndKeyText(), QString::fromLatin1(c.text)) << c.key << "+" << c.offset;
        EXPECT_EQ(MoodTexts::InfoLine1(engine)[0], QString::fromLatin1(c.text));
    }
}

TEST_F(MoodTextsTest, InstrumentNamesAreLimitedToTheTable)
{
    // Cells count instruments from 1 and the names from 0, so 1 reads name 0. The index is held
    // within 0 to 127: 0 would give -1 and becomes 0, 500 would give 499 and becomes 127.
    Mood::Set(3, 0) = 1;
    Mood::Set(3, 1) = 0; // below the table: the first instrument
    Mood::Set(3, 2) = 500; // beyond it: the last
    EXPECT_EQ(MoodTexts::getInstrumentNameString(3),
        Mood::InstrumentName.at(0) + ", " + Mood::InstrumentName.at(0) + ", " + Mood::InstrumentName.at(127));
}

TEST_F(MoodTextsTest, SoundfileTexts)
{
    const QString sep = GlobalMethods::FileSeparator;
    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty << entry(QStringLiteral("S%1.aiff").arg(i));
    // Must not be zero here: with no files in the folder an empty list gets a different text, as
    // the end of this test shows.
    Mood::NumSoundfolderFiles = 3;
    struct Case {
        QString list;
        QString all;
    } cases[] = {
        { QStringLiteral("123456789012[no file]"), QStringLiteral("(no soundfiles selected)") },
        { QString(), QStringLiteral("(no soundfiles selected)") },
        { entry(QStringLiteral("Rain.aiff")) + sep + entry(QStringLiteral("Surf")),
            QStringLiteral("Rain, Surf") },
        { entry(QStringLiteral("Rain.aiff.aif")), QStringLiteral("Rain.aiff") },
    };
    // One extension at most is removed: "Rain.aiff.aif" keeps "Rain.aiff", and "Surf" stays whole.
    // A "[no file]" entry reads like an empty list.
    for (const Case& c : cases)
        EXPECT_EQ(MoodTexts::FormatSoundfiles(c.list), c.all) << c.list.toStdString();

    // Only the first 32 of the 40 entries are shown, S0 to S31; S32 to S39 are dropped.
    const QStringList shown = MoodTexts::FormatSoundfiles(forty.join(sep)).split(QStringLiteral(", "));
    ASSERT_EQ(shown.size(), 32);
    EXPECT_EQ(shown.last(), QStringLiteral("S31"));

    Mood::NumSoundfolderFiles = 0;
    EXPECT_EQ(MoodTexts::FormatSoundfiles(QString()), QStringLiteral("Soundfiles Folder Empty"));
}

TEST_F(MoodTextsTest, DisplayLeavesOutSoundfilesThatWereNotFound)
{
    const QString list = entry(QStringLiteral("Rain.aiff")) + GlobalMethods::FileSeparator + entry(QStringLiteral("Gone.aiff"));
    Mood::NumSoundfolderFiles = 1;
    // With every flag cleared and only the first set again, Rain counts as found and Gone does
    // not. The last argument set to true shows both regardless of the flags.
    std::fill(engine.soundfiles.Available.begin(), engine.soundfiles.Available.end(), false);
    engine.soundfiles.Available[0] = true;
    EXPECT_EQ(MoodTexts::FormatSoundfiles(engine, list, false), QStringLiteral("Rain"));
    EXPECT_EQ(MoodTexts::FormatSoundfiles(engine, list, true), QStringLiteral("Rain, Gone"));
    engine.soundfiles.Available[0] = false;
    // When no listed file is found the text is that of an empty selection, not of an empty folder,
    // since the folder count is still 1.
    EXPECT_EQ(MoodTexts::FormatSoundfiles(engine, list, false), QStringLiteral("(no soundfiles selected)"));

    // InfoLine2 takes the list from the playing mood's cell and leaves out files that were not
    // found.
    Mood::SoundFileList[Mood::Num] = list;
    engine.soundfiles.Available[0] = true;
    EXPECT_EQ(MoodTexts::InfoLine2(engine)[1], QStringLiteral("Rain"));
}

TEST_F(MoodTextsTest, SleepAndWakeEntries)
{
    const QDateTime evening(QDate(2026, 3, 1), QTime(21, 30, 0));
    const QDateTime morning(QDate(2026, 3, 2), QTime(7, 5, 0));
    struct Case {
        bool sleep, wake;
        const char* line1;
        const char* line2;
    } cases[] = {
        { true, true, "Sleep at 9:30:00 PM", "Wake at 7:05:00 AM" },
        { true, false, "Sleep at 9:30:00 PM", "Wake off" },
        { false, true, "Sleep off", "Wake at 7:05:00 AM" },
        { false, false, "", "" },
    };
    // The sleep text is entry 2 of the first line and the wake text entry 2 of the second. If just
    // one is on, the other says "off"; with both off, both are empty.
    for (const Case& c : cases) {
        const MoodTexts::SleepWakeTimes times { c.sleep, evening, c.wake, morning };
        EXPECT_EQ(MoodTexts::InfoLine1(engine, times)[2], QString::fromLatin1(c.line1));
        EXPECT_EQ(MoodTexts::InfoLine2(engine, times)[2], QString::fromLatin1(c.line2));
    }
    // First-run values: both off, both entries skipped; entry 0 always has text.
    EXPECT_TRUE(MoodTexts::InfoLine1(engine)[2].isEmpty());
    EXPECT_FALSE(MoodTexts::InfoLine2(engine)[0].isEmpty());
}

TEST_F(MoodTextsTest, ScheduleColumnShowsEachMoodsEarliestStart)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0, 0));
    const double tonight = TextFileValues::TotalSeconds(QDateTime(QDate(2026, 3, 1), QTime(21, 30, 0)));
    const double tomorrow = TextFileValues::TotalSeconds(QDateTime(QDate(2026, 3, 2), QTime(7, 5, 0)));
    const int first = Mood::ThemeRef(0, 1);
    const int second = Mood::ThemeRef(0, 2);
    // Each row holds a mood in column 0 and its start in seconds in column 1. lastScheduleEntry is
    // the index of the last row, so three rows give 2.
    ScheduleTable::schedule.redim(3, ScheduleTable::kScheduleColumns);
    ScheduleTable::schedule(0, 0) = second;
    ScheduleTable::schedule(0, 1) = tonight;
    ScheduleTable::schedule(1, 0) = first;
    ScheduleTable::schedule(1, 1) = tomorrow;
    ScheduleTable::schedule(2, 0) = second; // a later row of the same mood
    ScheduleTable::schedule(2, 1) = tomorrow;
    ScheduleTable::lastScheduleEntry = 2;
    const QStringList column = MoodTexts::MoodsListScheduleColumn(now);
    ASSERT_EQ(column.size(), Mood::ThemeRef(0, 0));
    // The result follows the order of the moods, not of the schedule rows. The number before the
    // slash is 00 for today and 01 for tomorrow, although 7:05 is only 19 hours and 5 minutes
    // after noon. The second mood has two rows and shows the earlier, tonight's; the third has
    // none.
    EXPECT_EQ(column.at(0), QStringLiteral("01/7:05:00 AM"));
    EXPECT_EQ(column.at(1), QStringLiteral("00/9:30:00 PM"));
    EXPECT_EQ(column.at(2), QStringLiteral("not set"));
}

} // namespace
