// Finding moods by a word of their names, as the search field does.

#include "windows/main/mood_search.h"

#include <gtest/gtest.h>

namespace {

const QStringList kNames { "Deep Sea", "Seaside Dawn", "Chelsea Rain" };

// Sea from the first mood: Deep Sea (a word after a blank), again Seaside
// Dawn (the name's start), again Deep Sea; Chelsea Rain never matches.
TEST(MoodSearchTest, SearchAgainWalksTheWordStartsCyclically)
{
    int position = 1;
    struct Step {
        bool again;
        int row;
    };
    for (const Step step : { Step { false, 0 }, Step { true, 1 }, Step { true, 0 }, Step { false, 0 } }) {
        QString text = QStringLiteral("Sea");
        EXPECT_EQ(MoodSearch::find(kNames, text, step.again, position), step.row);
        EXPECT_EQ(text, kNames.at(step.row));
        EXPECT_EQ(position, step.row + 1);
    }
}

TEST(MoodSearchTest, AWordBeginsAfterABlankASemicolonAStopOrAComma)
{
    struct Case {
        const char* name;
        const char* text;
        bool match;
    };
    const Case cases[] = {
        { "Rain;Sea", "Sea", true },
        { "Rain.Sea", "sea", true },
        { "Rain,Sea", "SEA", true },
        { "Chelsea Rain", "sea", false },
        // Only the first occurrence counts.
        { "Chelsea Sea", "Sea", false },
        { "Seaside", "Sea", true },
        { "Deep Sea", "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoodSearch::matches(QString::fromUtf8(c.name), QString::fromUtf8(c.text)), c.match) << c.name;
}

TEST(MoodSearchTest, AMissKeepsThePlaceAndAPlaceBeyondTheThemeStartsAtTheTop)
{
    int position = 2;
    QString text = QStringLiteral("Wind");
    EXPECT_EQ(MoodSearch::find(kNames, text, false, position), -1);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(text, "Wind");

    position = 9; // the last find lay in a longer theme
    text = QStringLiteral("Rain");
    EXPECT_EQ(MoodSearch::find(kNames, text, true, position), 2);
    text = QStringLiteral("Rain");
    EXPECT_EQ(MoodSearch::find({}, text, false, position), -1);
}

} // namespace
