/*
 * Checks that MoodToRow(0, 5) answers -1 instead of a row.
 */
#include "services/globals.h"

#include <gtest/gtest.h>

TEST(Globals, MoodToRowOutsideTable) { EXPECT_EQ(Globals::MoodToRow(0, 5), -1); }
