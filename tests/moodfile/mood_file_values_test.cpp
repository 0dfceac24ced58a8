/*
 * Pins down how single lines of a mood file become numbers, switches and paths, and how values
 * become lines again. Reading is lenient: text without a usable leading number counts as 0 instead
 * of raising an error. The round trips feed the writer's text back to the reader, so both sides
 * have to change together.
 */
#include "moodfile/mood_file_values.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace MoodFileValues;

TEST(MoodFileValues, LeadingNumber)
{
    struct Case {
        const char* line;
        double value;
    };
    // "1e999" overflows a double and gives 0, not infinity, while "3.7e" keeps the 3.7 before its
    // unfinished exponent.
    for (const Case c : { Case { "81", 81 }, Case { "-1", -1 }, Case { "0.5", 0.5 }, Case { " 12abc", 12 },
             Case { "1e3", 1000 }, Case { "+7", 7 }, Case { "", 0 }, Case { "abc", 0 }, Case { "-", 0 },
             Case { ".", 0 }, Case { "1e999", 0 }, Case { "3.7e", 3.7 } })
        EXPECT_EQ(LeadingNumber(QString::fromLatin1(c.line)), c.value) << c.line;
}

TEST(MoodFileValues, IntegersDropTheFractionAndStayInRange)
{
    EXPECT_EQ(ReadInteger(u"7.9"), 7);
    EXPECT_EQ(ReadInteger(u"-7.9"), -7);
    // One above INT_MAX. Converting such a double straight to int is undefined in C++, so the
    // value has to be clamped first.
    EXPECT_EQ(ReadInteger(u"2147483648"), INT_MAX);
    EXPECT_EQ(ReadInteger(u"-99999999999"), INT_MIN);
}

TEST(MoodFileValues, NumbersReadBackExactly)
{
    EXPECT_EQ(NumberText(7200), "7200");
    EXPECT_EQ(NumberText(-1), "-1");
    EXPECT_EQ(NumberText(0.5), "0.5");
    EXPECT_EQ(NumberText(3786825600.0), "3786825600");
    for (const double v : { 0.1, 1.0 / 3, -2.675, 1e-7, 123456.789, 1e300 })
        EXPECT_EQ(LeadingNumber(NumberText(v)), v) << qPrintable(NumberText(v));
}

TEST(MoodFileValues, OnlyOneReadsAsTrue)
{
    EXPECT_TRUE(ReadSwitch(u"1"));
    for (const char16_t* line : { u"0", u"true", u"01", u"1 ", u"" })
        EXPECT_FALSE(ReadSwitch(line));
}

TEST(MoodFileValues, ReferencesAreBase64OfUtf8)
{
    const QString path = QString::fromUtf8("/home/zoë/Sounds");
    EXPECT_EQ(ReferenceText("/home/user/Sounds"), "L2hvbWUvdXNlci9Tb3VuZHM=");
    EXPECT_EQ(ReadReference(ReferenceText(path)), path);
    EXPECT_EQ(ReadReference(u""), "");
    EXPECT_EQ(ReadReference(u"not base64!"), "");
    EXPECT_EQ(ReadReference(u"/w=="), ""); // a lone 0xFF byte is no UTF-8 text
}

} // namespace
