/*
 * Checks two window helpers through tables of cases: the wording of a size limit given in bytes,
 * and the page and anchor that a help request opens. A help request also leaves its topic and
 * position in WindowHelpers variables, so the fixture resets the module state before and after
 * each test.
 */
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

TEST_F(WindowHelpersTest, SizeTexts)
{
    struct Case {
        int bytes;
        const char* text;
    };
    // KB here are 1024 bytes and MB 1024000: 999999 / 1024 rounds to 977, and 1536000 / 1024000
    // gives 1.5.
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
    // Topic 99 is stored as 15 and -3 as 0, while position 9 of topic 5 is stored as 6.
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
        EXPECT_EQ(WindowHelpers::HelpTopicNum, c.storedTopic);
        EXPECT_EQ(WindowHelpers::HelpTextPos, c.storedPosition);
    }
}

} // namespace
