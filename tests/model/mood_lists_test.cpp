#include "model/mood.h"
#include "model/mood_lists.h"

#include <gtest/gtest.h>

namespace {

using namespace Mood;

class MoodListsTest : public ::testing::Test {
protected:
    void SetUp() override { Mood::resetModuleState(); }
    void TearDown() override { Mood::resetModuleState(); }
};

TEST_F(MoodListsTest, MoodInTheme)
{
    ThemeRef.redim(2, 6);
    // Theme 0 lists moods 4, 7, 4; theme 1 claims more moods than it has columns.
    ThemeRef(0, 0) = 3;
    ThemeRef(0, 1) = 4;
    ThemeRef(0, 2) = 7;
    ThemeRef(0, 3) = 4;
    ThemeRef(1, 0) = 9;
    ThemeRef(1, 1) = 2;
    struct Case {
        int mood, theme;
        bool listed;
    };
    const Case cases[] = {
        { 4, 0, true },
        { 7, 0, true },
        { 0, 0, false },
        { 5, 0, false },
        { 2, 1, false }, // a count beyond the table
        { 4, 2, false },
        { 4, -1, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoodInTheme(c.mood, c.theme), c.listed) << c.mood << " in " << c.theme;
    EXPECT_EQ(MoodToRow(4, 0), 0); // listed twice: the first place
}

TEST_F(MoodListsTest, MoodTimerListPosition)
{
    UserMoodNums = { 5, 1, 9, 1 };
    NumUserMoods = 4;
    int position = 99;
    EXPECT_TRUE(InMoodTimerList(0, position)); // looks for the value 1
    EXPECT_EQ(position, 1);
    EXPECT_TRUE(InMoodTimerList(8, position));
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(InMoodTimerList(3, position));
    EXPECT_EQ(position, -1);
    // Entries past the count are not part of the list.
    NumUserMoods = 2;
    EXPECT_FALSE(InMoodTimerList(8, position));
    EXPECT_EQ(position, -1);
    EXPECT_EQ(InMoodTimerList(8), InMoodTimerList(8, position));
}

TEST_F(MoodListsTest, MoodToRowOutsideTable) { EXPECT_EQ(MoodToRow(0, 5), -1); }

TEST_F(MoodListsTest, ShownThemeCountIsTheShownThemesMoods)
{
    EXPECT_EQ(ShownThemeCount(), 0); // no themes yet
    ThemeRef.redim(2, 4);
    ThemeRef(0, 0) = 3;
    ThemeRef(1, 0) = 9; // more than the table holds: only what it holds
    ThemeNum = 0;
    EXPECT_EQ(ShownThemeCount(), 3);
    ThemeNum = 1;
    EXPECT_EQ(ShownThemeCount(), 3);
    ThemeNum = 2;
    EXPECT_EQ(ShownThemeCount(), 0);
}

} // namespace
