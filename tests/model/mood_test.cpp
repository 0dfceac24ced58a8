#include "model/mood.h"

#include <gtest/gtest.h>

TEST(MoodTable, InstGroupNumber)
{
    EXPECT_EQ(Mood::InstGroupNumber(0), 0);
}
