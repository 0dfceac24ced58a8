/*
 * Checks the table of built-in themes that InitThemes lays over the mood table. Each row of
 * ThemeRef is a theme: column 0 holds the count and the columns after it hold zero-based mood
 * indexes. The number of moods sets the width, so the mood table has to be sized before InitThemes
 * runs, as initWithMoods does.
 */
#include "model/themes.h"

#include "model/mood.h"
#include "model/mood_lists.h"
#include "services/error_reporter.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Themes : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mood::resetModuleState();
        Globals::resetModuleState();
        ErrorReporter::resetForTests();
        ErrorReporter::setPresenter([this](const QString&, const QString&) { ++reported; });
    }
    void TearDown() override { ErrorReporter::resetForTests(); }

    // The theme table is built over whatever mood table there is; no
    // built-in moods are needed, only the number of rows.
    void initWithMoods(int n)
    {
        Mood::NumMoods = n;
        Mood::ReDimSettings(n);
        Mood::InitThemes();
    }

    // Reads only as far as the count in column 0, since the columns after that are filled too but
    // are no members.
    static std::vector<int> members(int theme)
    {
        std::vector<int> result;
        for (int j = 1; j <= Mood::ThemeRef(theme, 0); ++j)
            result.push_back(Mood::ThemeRef(theme, j));
        return result;
    }

    int reported = 0;
};

TEST_F(Themes, BuiltinThemesOverThirtySevenMoods)
{
    // A selection other than 0, to show that building the themes puts it back to the first one.
    Mood::ThemeNum = 3;
    initWithMoods(37);

    EXPECT_EQ(Mood::NumThemes, 6);
    EXPECT_EQ(Mood::ThemeNum, 0);
    EXPECT_EQ(Mood::ThemeName,
        (QStringList { "All Moods", "Meditative", "Spiritual", "Relaxing", "Chimes & Bells", "Melancholy" }));
    EXPECT_EQ(Mood::ThemeRef.rows(), 6);
    EXPECT_EQ(Mood::ThemeRef.cols(), 38);

    EXPECT_EQ(Mood::ThemeRef(0, 0), 37);
    EXPECT_EQ(Mood::ThemeRef(0, 37), 36);
    EXPECT_EQ(Mood::ThemeRef(4, 1), 0);
    EXPECT_EQ(Mood::ThemeRef(5, 0), 3);

    std::vector<int> all;
    for (int m = 0; m < 37; ++m)
        all.push_back(m);
    EXPECT_EQ(members(0), all);
    EXPECT_EQ(members(1), (std::vector<int> { 1, 13, 6, 21 }));
    EXPECT_EQ(members(2), (std::vector<int> { 2, 12, 15, 22 }));
    EXPECT_EQ(members(3), (std::vector<int> { 17, 18, 19, 20 }));
    EXPECT_EQ(members(4), (std::vector<int> { 0, 3, 5, 7 }));
    EXPECT_EQ(members(5), (std::vector<int> { 23, 24, 25 }));
    EXPECT_EQ(reported, 0);
}

// Unused columns hold their own column number less one: column 4 holds 3 and column 37 holds 36.
TEST_F(Themes, EntriesPastACountHoldTheIndexOrder)
{
    initWithMoods(37);
    EXPECT_EQ(Mood::ThemeRef(5, 4), 3);
    EXPECT_EQ(Mood::ThemeRef(1, 37), 36);
}

TEST_F(Themes, AllMoodsFollowsTheTableSize)
{
    initWithMoods(39);
    EXPECT_EQ(Mood::ThemeRef(0, 0), 39);
    EXPECT_EQ(Mood::ThemeRef(0, 39), 38);
    EXPECT_EQ(Mood::ThemeRef.cols(), 40);
    EXPECT_EQ(members(3), (std::vector<int> { 17, 18, 19, 20 }));
}

TEST_F(Themes, ReplacesEveryEarlierTheme)
{
    initWithMoods(37);
    Mood::NumThemes = 8;
    Mood::ThemeName.append({ "Mine", "Yours" });
    Mood::ThemeRef.redim(8, 38);
    Mood::ThemeRef(1, 0) = 1;
    Mood::ThemeRef(1, 1) = 30;

    // No module reset in between, so the two added themes and the changed row are still there when
    // the table is built again.
    initWithMoods(37);
    EXPECT_EQ(Mood::NumThemes, 6);
    EXPECT_EQ(Mood::ThemeName.size(), 6);
    EXPECT_EQ(Mood::ThemeRef.rows(), 6);
    EXPECT_EQ(members(1), (std::vector<int> { 1, 13, 6, 21 }));
}

// With 20 moods the last index is 19, so theme 1 loses 21, theme 3 loses 20, and theme 5, made of
// 23 to 25, is left empty. Even with no moods the count column remains.
TEST_F(Themes, ASmallTableListsOnlyMoodsItHas)
{
    initWithMoods(20);
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(Mood::ThemeRef(0, 0), 20);
    EXPECT_EQ(members(1), (std::vector<int> { 1, 13, 6 }));
    EXPECT_EQ(members(3), (std::vector<int> { 17, 18, 19 }));
    EXPECT_TRUE(members(5).empty());

    initWithMoods(0);
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(Mood::ThemeRef(0, 0), 0);
    EXPECT_EQ(Mood::ThemeRef.cols(), 1);
}

} // namespace
