#include "services/globals.h"
#include "state/window_helpers.h"

#include <gtest/gtest.h>

namespace {

using namespace WindowHelpers;

class WindowHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { Globals::resetModuleState(); }
    void TearDown() override { Globals::resetModuleState(); }
};

TEST_F(WindowHelpersTest, MoodInTheme)
{
    Globals::ThemeRef.redim(2, 6);
    // Theme 0 lists moods 4, 7, 4; theme 1 claims more moods than it has columns.
    Globals::ThemeRef(0, 0) = 3;
    Globals::ThemeRef(0, 1) = 4;
    Globals::ThemeRef(0, 2) = 7;
    Globals::ThemeRef(0, 3) = 4;
    Globals::ThemeRef(1, 0) = 9;
    Globals::ThemeRef(1, 1) = 2;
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
    EXPECT_EQ(Globals::MoodToRow(4, 0), 0); // listed twice: the first place
}

TEST_F(WindowHelpersTest, MoodTimerListPosition)
{
    Globals::UserMoodNums = { 5, 1, 9, 1 };
    Globals::NumUserMoods = 4;
    int position = 99;
    EXPECT_TRUE(InMoodTimerList(0, position)); // looks for the value 1
    EXPECT_EQ(position, 1);
    EXPECT_TRUE(InMoodTimerList(8, position));
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(InMoodTimerList(3, position));
    EXPECT_EQ(position, -1);
    // Entries past the count are not part of the list.
    Globals::NumUserMoods = 2;
    EXPECT_FALSE(InMoodTimerList(8, position));
    EXPECT_EQ(position, -1);
    EXPECT_EQ(Globals::InMoodTimerList(8), InMoodTimerList(8, position));
}

TEST_F(WindowHelpersTest, SizeTexts)
{
    struct Case {
        int bytes;
        const char* text;
    };
    const Case cases[] = {
        { 0, "No size limit" },
        { -5, "No size limit" },
        { 102400, "100 KB" },
        { 999999, "977 KB" },
        { 1000000, "1.0 MB" },
        { 5120000, "5.0 MB" },
        { 1536000, "1.5 MB" },
        { 300, "0 KB" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormattedSizeString(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST_F(WindowHelpersTest, HelpPlaces)
{
    struct Case {
        int topic, position;
        int storedTopic, storedPosition;
        const char* page;
        const char* anchor;
    };
    const Case cases[] = {
        { 99, 0, 15, 0, "Changes.html", "" },
        { 5, 9, 5, 6, "Mood Editing.html", "#Motion" },
        { 3, -1, 3, -1, "Moods and Themes.html", "" },
        { 7, 0, 7, 0, "Audio Recording.html", "#Basics" },
        { 10, 5, 10, 5, "Preferences.html", "#Synths" },
        { 2, 3, 2, 0, "Main.html", "" },
        { -3, 0, 0, 0, "index.html", "" },
        { 14, 0, 14, 0, "index.html", "" },
    };
    for (const Case& c : cases) {
        const HelpPlace place = NoteHelpRequest(c.topic, c.position);
        EXPECT_EQ(place.page, QString::fromLatin1(c.page)) << c.topic;
        EXPECT_EQ(place.anchor, QString::fromLatin1(c.anchor)) << c.topic;
        EXPECT_EQ(Globals::HelpTopicNum, c.storedTopic);
        EXPECT_EQ(Globals::HelpTextPos, c.storedPosition);
    }
}

} // namespace
