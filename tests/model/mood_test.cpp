/*
 * Checks the table of moods held as module state: how rows are filled from the built-in moods,
 * resized, copied and read, and where a new mood lands in the theme lists. The base fixture resets
 * the modules, loads the instrument names and installs hooks that record what the model reports.
 * InitMoods then has to fill the table before rows or themes are compared, except where a test
 * sizes it by hand. Mood::Set is the table itself and Mood::SetTemp a session copy of it.
 */
#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/mood_tables.h"
#include "model/mood_lists.h"
#include "model/soundfile_groups.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include <algorithm>

namespace {

// Both records start at -2, a value the tests don't expect, because -1 is a real report meaning no
// highlighted row. A hook that wasn't called therefore shows up as a mismatch.
class RecordingHooks : public MoodModelHooks {
public:
    void themesChanged(int theme) override { refilledTheme = theme; }
    void moodRowHighlighted(int row) override { highlighted = row; }
    int refilledTheme = -2;
    int highlighted = -2;
};

std::vector<double> setRow(int m)
{
    std::vector<double> values;
    for (int c = 0; c < kMoodColumns; ++c)
        values.push_back(Mood::Set(m, c));
    return values;
}

// Entry 0 of a theme holds its count and the moods follow from 1, so list index k - 1 here is
// entry k there.
std::vector<int> themeList(int theme)
{
    std::vector<int> moods;
    for (int k = 1; k <= Mood::ThemeRef(theme, 0); ++k)
        moods.push_back(Mood::ThemeRef(theme, k));
    return moods;
}

class MoodTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::resetModuleState();
        Mood::resetModuleState();
        Mood::InitInstNames();
        Mood::setHooks(&hooks);
    }
    // hooks is a member of the fixture and dies with it, so the model must drop its pointer first.
    void TearDown() override { Mood::setHooks(nullptr); }

    RecordingHooks hooks;
};

// Row 37 repeats built-in mood 0 and row 38 mood 1, since the source is m % NumBuiltinMoods.
// MoodSetup loads one built-in mood into Data, theName and theSFnum, which then serve as the
// expected values.
TEST_F(MoodTableTest, InitMoodsFillsRowsFromTheBuiltInMoodsCyclically)
{
    Mood::InitMoods(39);
    ASSERT_EQ(Mood::NumMoods, 39);
    for (int m = 0; m < 39; ++m) {
        Mood::MoodSetup(m % Mood::NumBuiltinMoods);
        EXPECT_EQ(setRow(m), Mood::Data) << "row " << m;
        EXPECT_EQ(Mood::Name[m], Mood::theName);
        EXPECT_EQ(Mood::SoundFileList[m], Mood::GetSoundFileList(Mood::theSFnum));
        for (int c = 0; c < kMoodColumns; ++c)
            EXPECT_EQ(Mood::SetTemp(m, c), Mood::Set(m, c));
        EXPECT_EQ(Mood::NameTemp[m], Mood::Name[m]);
        EXPECT_EQ(Mood::SaveSoundFileList[m], Mood::SoundFileList[m]);
        EXPECT_EQ(Mood::CurrentSoundfileRow[static_cast<size_t>(m)], -1);
    }
    EXPECT_EQ(Mood::Name[37], Mood::Name[0]);
    EXPECT_EQ(Mood::Name[38], Mood::Name[1]);
    EXPECT_EQ(MoodTables::NumScales, 19);
    EXPECT_EQ(Mood::ThemeRef(0, 0), 39);
}

// With 37 rows, playing mood 50 is moved to the last row, 36, while 3 is kept.
TEST_F(MoodTableTest, InitMoodsKeepsThePlayingMoodInsideTheTable)
{
    struct Case {
        int before, after;
    };
    for (Case c : { Case { 50, 36 }, Case { 3, 3 } }) {
        Mood::Num = c.before;
        Mood::InitMoods(37);
        EXPECT_EQ(Mood::Num, c.after) << "from " << c.before;
    }
}

TEST_F(MoodTableTest, SetupOfARowPastTheBuiltInsWrapsAround)
{
    // ReDimSettings doesn't set NumMoods, so the test sets both. Row 40 then wraps to 40 - 37 = 3.
    Mood::NumMoods = 41;
    Mood::ReDimSettings(41);
    Mood::Setup(40);
    Mood::MoodSetup(3);
    EXPECT_EQ(Mood::Name[40], QStringLiteral("Chime Chorus"));
    EXPECT_EQ(setRow(40), Mood::Data);
    // Setup leaves the session copy alone.
    EXPECT_EQ(Mood::NameTemp[40], QString());
}

TEST_F(MoodTableTest, ReDimSettingsKeepsExistingRowsAndSizesEveryPerMoodArray)
{
    Mood::InitMoods(37);
    const auto before = setRow(5);
    // The column count of SoundfileSettings comes from this value when ReDimSettings runs.
    Mood::NumSoundfolderFiles = 4;
    Mood::ReDimSettings(40);
    EXPECT_EQ(setRow(5), before);
    EXPECT_EQ(Mood::Set.rows(), 40);
    EXPECT_EQ(Mood::SetTemp.rows(), 40);
    EXPECT_EQ(Mood::Name.size(), 40);
    EXPECT_EQ(Mood::NameTemp.size(), 40);
    EXPECT_EQ(Mood::SoundFileList.size(), 40);
    EXPECT_EQ(Mood::SaveSoundFileList.size(), 40);
    EXPECT_EQ(Mood::CurrentSoundfileRow.size(), 40u);
    EXPECT_EQ(Mood::SoundfileSettings.rows(), 40);
    EXPECT_EQ(Mood::SoundfileSettings.cols(), 4);
    EXPECT_EQ(Mood::NumMoods, 37) << "the caller sets the count";
    Mood::ReDimSettings(3);
    EXPECT_EQ(Mood::Name.size(), 3);
    EXPECT_EQ(Mood::Set(2, 80), Mood::SetTemp(2, 80));
}

TEST_F(MoodTableTest, CopyIgnoresRowsOutsideTheTableAndOverlongValues)
{
    Mood::InitMoods(37);
    const auto before = setRow(2);
    // A row has 81 cells, so 90 values are refused as a whole, name included.
    Mood::Copy(2, "Too Long", std::vector<double>(90, 7.0));
    EXPECT_EQ(setRow(2), before);
    EXPECT_NE(Mood::Name[2], QStringLiteral("Too Long"));

    Mood::Copy(37, "Outside", std::vector<double>(81, 7.0));
    Mood::Copy(-1, "Outside", std::vector<double>(81, 7.0));
    EXPECT_FALSE(Mood::Name.contains(QStringLiteral("Outside")));

    // A short list is accepted: it overwrites the first 50 columns in both the table and the
    // session copy, and columns 50 to 80 of the table keep their old values.
    Mood::Copy(2, "Half", std::vector<double>(50, 7.0));
    EXPECT_EQ(Mood::Name[2], QStringLiteral("Half"));
    EXPECT_EQ(Mood::NameTemp[2], QStringLiteral("Half"));
    for (int c = 0; c < kMoodColumns; ++c) {
        EXPECT_EQ(Mood::Set(2, c), c < 50 ? 7.0 : before[static_cast<size_t>(c)]) << "column " << c;
        if (c < 50) {
            EXPECT_EQ(Mood::SetTemp(2, c), 7.0);
        }
    }
}

TEST_F(MoodTableTest, MidiLimitsTheProgramNumber)
{
    Mood::InitMoods(37);
    struct Case {
        double stored;
        int midi;
    };
    for (Case c : { Case { 0, 1 }, Case { 200, 128 }, Case { 15.9, 15 }, Case { -3, 1 } }) {
        Mood::Set(4, 1) = c.stored;
        EXPECT_EQ(Mood::Midi(1, 4), c.midi) << c.stored;
        EXPECT_EQ(Mood::Inst(1, 4), c.midi - 1);
    }
}

// Converting NaN or a double outside the int range is undefined in C++, so cellInt has to choose a
// result: the nearer end of the range, or 0 for NaN.
TEST_F(MoodTableTest, CellsOfADamagedFileBecomeWholeNumbersWithinTheRange)
{
    Mood::InitMoods(37);
    struct Case {
        double stored;
        int whole;
    };
    for (Case c : { Case { 1e64, INT_MAX }, Case { -1e64, INT_MIN }, Case { std::nan(""), 0 }, Case { -7.9, -7 } }) {
        Mood::Set(4, 12) = c.stored;
        EXPECT_EQ(Mood::cellInt(4, 12), c.whole) << c.stored;
    }
}

TEST_F(MoodTableTest, InstGroupNumberGivesTheFamilyOfEight)
{
    const std::pair<int, int> cases[] = { { 0, 0 }, { 7, 0 }, { 8, 1 }, { 88, 11 }, { 127, 15 } };
    for (auto [k, family] : cases)
        EXPECT_EQ(Mood::InstGroupNumber(k), family) << k;
}

class AddaMoodTest : public MoodTableTest {
protected:
    void SetUp() override
    {
        MoodTableTest::SetUp();
        Mood::InitMoods(37);
        allBefore = themeList(0);
    }
    std::vector<int> allBefore;
    const std::vector<double> values = std::vector<double>(81, 3.0);
};

TEST_F(AddaMoodTest, WithAllMoodsShownTheNewMoodTakesTheHighlightedRow)
{
    Mood::ThemeNum = 0;
    Mood::AddaMood("New Mood", 4, values, "list");
    EXPECT_EQ(Mood::NumMoods, 38);
    EXPECT_EQ(Mood::Name[37], QStringLiteral("New Mood"));
    EXPECT_EQ(setRow(37), values);
    EXPECT_EQ(Mood::SetTemp(37, 80), 3.0);
    EXPECT_EQ(Mood::SoundFileList[37], QStringLiteral("list"));
    EXPECT_EQ(Mood::SaveSoundFileList[37], QStringLiteral("list"));
    EXPECT_EQ(Mood::CurrentSoundfileRow[37], -1);

    auto expected = allBefore;
    // Row 4 is the fifth mood; the new one takes its place and the rest move down by one.
    expected.insert(expected.begin() + 4, 37);
    EXPECT_EQ(themeList(0), expected);
    EXPECT_EQ(Mood::ThemeRef(0, 0), Mood::NumMoods);
    EXPECT_EQ(hooks.refilledTheme, 0);
    EXPECT_EQ(hooks.highlighted, 4);
    EXPECT_EQ(Mood::HighlightedRow, 4) << "the highlight is the model's";
}

TEST_F(AddaMoodTest, WithAllMoodsShownAndNoRowHighlightedTheNewMoodComesFirst)
{
    Mood::ThemeNum = 0;
    Mood::AddaMood("New Mood", -1, values, "");
    EXPECT_EQ(themeList(0).front(), 37);
    EXPECT_EQ(Mood::ThemeRef(0, 0), 38);
    // In "All Moods" a missing highlight stays -1, unlike in a user theme, where the new mood's
    // row 0 is highlighted.
    EXPECT_EQ(hooks.highlighted, -1);
}

TEST_F(AddaMoodTest, WithAUserThemeShownTheNewMoodJoinsItAndStandsBeforeItsReference)
{
    const int theme = 1;
    Mood::ThemeNum = theme;
    const auto themeBefore = themeList(theme);
    ASSERT_FALSE(themeBefore.empty());
    // Themes 2 and up are kept to show that adding to theme 1 leaves them alone; theme t is stored
    // at t - 2.
    std::vector<std::vector<int>> othersBefore;
    for (int t = 2; t < Mood::NumThemes; ++t)
        othersBefore.push_back(themeList(t));

    // No highlighted row: the new mood heads the theme and takes the playing
    // mood's place in "All Moods".
    Mood::Num = allBefore[6];
    Mood::AddaMood("New Mood", -1, values, "");
    auto expectedTheme = themeBefore;
    expectedTheme.insert(expectedTheme.begin(), 37);
    EXPECT_EQ(themeList(theme), expectedTheme);
    auto expectedAll = allBefore;
    expectedAll.insert(expectedAll.begin() + 6, 37);
    EXPECT_EQ(themeList(0), expectedAll);
    EXPECT_EQ(hooks.highlighted, 0);
    for (int t = 2; t < Mood::NumThemes; ++t)
        EXPECT_EQ(themeList(t), othersBefore[static_cast<size_t>(t - 2)]) << "theme " << t;

    // A highlighted row: the new mood takes that row, and the highlighted
    // mood's place in "All Moods".
    const int highlightedMood = themeList(theme)[1];
    // Read again because the first insertion shifted the positions.
    const auto allNow = themeList(0);
    const auto at = std::find(allNow.begin(), allNow.end(), highlightedMood) - allNow.begin();
    Mood::AddaMood("Second", 1, values, "");
    EXPECT_EQ(themeList(theme)[1], 38);
    EXPECT_EQ(themeList(0)[static_cast<size_t>(at)], 38);
    EXPECT_EQ(hooks.highlighted, 1);
}

} // namespace
