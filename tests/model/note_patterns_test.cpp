/*
 * Checks the note patterns: texts such as "1, 3, 2" that are parsed into steps, rebuilt in a
 * normal form and installed for the instruments of the playing mood. parseNotePattern gives the
 * steps and the rebuilt text; setNotePattern can store that text and fill Mood::noteStep, which
 * has one column per instrument. A step is the difference from the previous note, the first one
 * counted from 0, while note lengths and rests are coded as large offsets. The fixture starts each
 * test with fresh built-in patterns and fails it if an error was reported.
 */
#include "model/mood.h"
#include "model/note_patterns.h"
#include "services/error_reporter.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// A step of kRest or more is a rest and one of kHold or more a note length, with the length added
// in thousandths of a whole note: s0.5 is kHold + 500 and r3 is kRest + 3000. The three kinds must
// not overlap, so note steps stay below kRest and rests below kHold.
constexpr int kRest = 10'000'000;
constexpr int kHold = 100'000'000;

class NotePatterns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Mood::resetModuleState();
        Globals::resetModuleState();
        ErrorReporter::resetForTests();
        // The presenter captures this, so TearDown has to reset the reporter before the fixture is
        // gone. The collected messages are checked there, which turns a reported error into a test
        // failure.
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { failures << message; });
        Mood::initNoteMethods();
        // Two moods; mood 0 plays with patterns 4, 0, 4 and pattern selection on instrument 0.
        Mood::NumMoods = 2;
        Mood::ReDimSettings(2);
        Mood::Num = 0;
        setPatterns(0, 4, 0, 4);
        Mood::Set(0, NoteMethod) = 3;
    }
    void TearDown() override
    {
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
        ErrorReporter::resetForTests();
    }

    static void setPatterns(int m, int p0, int p1, int p2)
    {
        Mood::Set(m, NotePattern) = p0;
        Mood::Set(m, NotePattern + 1) = p1;
        Mood::Set(m, NotePattern + 2) = p2;
    }

    // Row 0 of noteStep holds the number of steps and the steps follow from row 1. Rows past the
    // count may hold remains of a longer pattern and are not read.
    static std::vector<int> installed(int instrument)
    {
        std::vector<int> steps;
        for (int k = 1; k <= Mood::noteStep(0, instrument); ++k)
            steps.push_back(Mood::noteStep(k, instrument));
        return steps;
    }

    QStringList failures;
};

// For each built-in pattern the text must survive the parser unchanged and give the listed steps.
// Change Ringing, 1, 3, 2, 5, 4, 6, becomes 1, 2, -1, 3, -1, 2, and a repeated note is a step of
// 0, as in Fibonacci.
TEST_F(NotePatterns, BuiltinPatternsRebuildToThemselvesAndInstallTheirSteps)
{
    struct Row {
        const char* name;
        const char* text;
        std::vector<int> steps;
    };
    const std::vector<Row> table {
        { "Fibonacci", "1, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144",
            { 1, 0, 1, 1, 2, 3, 5, 8, 13, 21, 34, 55 } },
        { "Change Ringing", "1, 3, 2, 5, 4, 6", { 1, 2, -1, 3, -1, 2 } },
        { "Bounce", "3, 1, 2, 6, 4, 5, 9, 7, 8", { 3, -2, 1, 4, -2, 1, 4, -2, 1 } },
        { "Scale", "1, 2, 3, 4, 5, 6, 7, 8, 9", { 1, 1, 1, 1, 1, 1, 1, 1, 1 } },
        { "1/12", "1, 12", { 1, 11 } },
        { "1/3", "1, 3", { 1, 2 } },
        { "1/4", "1, 4", { 1, 3 } },
        { "1/5", "1, 5", { 1, 4 } },
        { "1/6", "1, 6", { 1, 5 } },
        { "1/7", "1, 7", { 1, 6 } },
        { "1/8", "1, 8", { 1, 7 } },
        { "Cascade", "1, 2, 1, 2, 3, 1, 2, 3, 4, 1, 2, 3, 4, 5",
            { 1, 1, -1, 1, 1, -2, 1, 1, 1, -3, 1, 1, 1, 1 } },
        { "1/2/3/4/3/2/1", "1, 2, 3, 4, 3, 2, 1", { 1, 1, 1, 1, -1, -1, -1 } },
        { "Down and Up", "5, 4, 3, 2, 1, 4, 3, 2, 1, 3, 2, 1, 2, 1, 2, 1, 2, 3, 1, 2, 3, 4, 1, 2, 3, 4, 5",
            { 5, -1, -1, -1, -1, 3, -1, -1, -1, 2, -1, -1, 1, -1, 1, -1, 1, 1, -2, 1, 1, 1, -3, 1, 1, 1,
                1 } },
        { "Escalier",
            "1, 2, 3, 4, 5, 2, 3, 4, 5, 6, 3, 4, 5, 6, 3, 4, 5, 6, 7, 4, 5, 6, 7, 8, 5, 6, 7, 8, 9, 6, 7, 8, "
            "9, 10",
            { 1, 1, 1, 1, 1, -3, 1, 1, 1, 1, -3, 1, 1, 1, -3, 1, 1, 1, 1, -3, 1, 1, 1, 1, -3, 1, 1, 1, 1, -3,
                1, 1, 1, 1 } },
        { "Down", "5, 4, 3, 2, 1", { 5, -1, -1, -1, -1 } },
        { "4132", "4, 1, 3, 2", { 4, -3, 2, -1 } },
        { "1/3/6", "1, 3, 6", { 1, 2, 3 } },
        { "1/2/1/4/1/5", "1, 2, 1, 4, 1, 5", { 1, 1, -1, 3, -3, 4 } },
        { "windy 1", "13, 10, 1, 10, 8, 3", { 13, -3, -9, 9, -2, -5 } },
        { "windy 2", "13, 10", { 13, -3 } },
        { "windy 3", "5, 13, 5, 10, 3, 8, 1", { 5, 8, -8, 5, -7, 5, -7 } },
    };
    // ASSERT rather than EXPECT, because the loop below indexes both lists up to 21.
    ASSERT_EQ(Mood::notePattern.size(), 22);
    ASSERT_EQ(Mood::notePatternName.size(), 22);
    EXPECT_EQ(Mood::OriginalNotePatternName, Mood::notePatternName);
    for (int p = 0; p < 22; ++p) {
        const Row& row = table[static_cast<size_t>(p)];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Mood::notePatternName.at(p), QString::fromLatin1(row.name));
        EXPECT_EQ(Mood::notePattern.at(p), QString::fromLatin1(row.text));
        // All three instruments get pattern p, since steps are installed just where the playing
        // mood has that pattern.
        setPatterns(0, p, p, p);
        Mood::setNotePattern(p);
        EXPECT_EQ(Mood::notePattern.at(p), QString::fromLatin1(row.text));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(installed(i), row.steps);
    }
}

TEST_F(NotePatterns, MethodNames)
{
    EXPECT_EQ(Mood::noteSelectMethod,
        (QStringList { "Uniform Random", "Gaussian Random", "Incremented", "Decremented", "Pattern Based" }));
    EXPECT_EQ(Mood::noteTimingSelectMethod,
        (QStringList { "Uniform Random", "Gaussian Random", "Incremented", "Fixed" }));
}

// n counts as s and p as r, a letter without a number means length 1, and 0 is raised to note 1.
// Lengths don't affect the next difference, so "2, s, 3" ends with step 1. What can't be read
// drops the rest of its field: 1.2.3 keeps 1, and a field that starts badly, as in "x, 3",
// vanishes.
TEST_F(NotePatterns, TextsRebuildAndGiveTheirSteps)
{
    struct Case {
        const char* input;
        const char* rebuilt; // nullptr: rejected
        std::vector<int> steps;
    };
    const std::vector<Case> cases {
        { "1s.5,2r.25", "1 s0.5, 2 r0.25", { 1, kHold + 500, 1, kRest + 250 } },
        { "1 n2 p3", "1 s2 r3", { 1, kHold + 2000, kRest + 3000 } },
        { "2, s, 3", "2, s1, 3", { 2, kHold + 1000, 1 } },
        { "r2, 1", "r2, 1", { kRest + 2000, 1 } },
        { "0", "1", { 1 } },
        { "2.7, 1.2", "2, 1", { 2, -1 } },
        { "1,,2", "1,, 2", { 1, 1 } },
        { "x, 3", "3", { 3 } },
        { "1, 2x", "1, 2", { 1, 1 } },
        { "1, 2, 3,", "1, 2, 3,", { 1, 1, 1 } },
        { "abc", nullptr, {} },
        { "", nullptr, {} },
        { " , -1, x2", nullptr, {} },
        // Letters alone, either case; lengths are limited to 0..90000 whole notes.
        { "s", "s1", { kHold + 1000 } },
        { "r0", "r0", { kRest } },
        { "s90001", "s90000", { kHold + 90'000'000 } },
        { "1 S2 P3 N.5 R", "1 s2 r3 s0.5 r1", { 1, kHold + 2000, kRest + 3000, kHold + 500, kRest + 1000 } },
        { "3s2s", "3 s2 s1", { 3, kHold + 2000, kHold + 1000 } },
        { "1.2.3, 4", "1, 4", { 1, 3 } },
        { "s., 2", "s0, 2", { kHold, 2 } },
        { "1\t2, 3", "1, 3", { 1, 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const Mood::ParsedNotePattern parsed = Mood::parseNotePattern(QString::fromLatin1(c.input));
        if (c.rebuilt == nullptr) {
            EXPECT_TRUE(parsed.steps.empty());
            continue;
        }
        EXPECT_EQ(parsed.text, QString::fromLatin1(c.rebuilt));
        EXPECT_EQ(parsed.steps, c.steps);
        // The rebuilt text means the same.
        EXPECT_EQ(Mood::parseNotePattern(parsed.text).steps, c.steps);
    }
}

TEST_F(NotePatterns, FieldCutShortByAnInvalidCharacterIsStillClosed)
{
    QString text = QStringLiteral("1, 3x, 5");
    // text is passed by reference and comes back in rebuilt form; the comma after the dropped x
    // must survive, so that 3 and 5 remain two fields.
    Mood::setNotePattern(4, text, true);
    EXPECT_EQ(text, QStringLiteral("1, 3, 5"));
    EXPECT_EQ(Mood::notePattern.at(4), QStringLiteral("1, 3, 5"));
    EXPECT_EQ(installed(0), (std::vector<int> { 1, 2, 2 }));
    // Read back, as after saving and loading the mood file, it still means the same.
    Mood::setNotePattern(4);
    EXPECT_EQ(installed(0), (std::vector<int> { 1, 2, 2 }));

    // The 3 after x belongs to the damaged field and goes with it.
    EXPECT_EQ(Mood::parseNotePattern(QStringLiteral("1, 2x3, 4")).text, QStringLiteral("1, 2, 4"));
    EXPECT_EQ(Mood::parseNotePattern(QStringLiteral("1, 3x, , 5")).text, QStringLiteral("1, 3, 5"));
}

TEST_F(NotePatterns, HugeNumbersStayNoteSteps)
{
    const QString manyDigits = QString(400, QLatin1Char('9'));
    const QString tiny = QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QLatin1Char('1');
    struct Case {
        QString input;
        QString rebuilt;
        std::vector<int> steps;
    };
    // Note numbers are limited before the difference is taken: 20000000 becomes 9999999, so a
    // following 1 gives 1 - 9999999 = -9999998. A rest of 90000 would code as kRest + 90000000,
    // which equals kHold, so its step is held one lower.
    const std::vector<Case> cases {
        { "99999999999", "9999999", { 9'999'999 } },
        { "1, 20000000", "1, 9999999", { 1, 9'999'998 } },
        { "20000000, 1", "9999999, 1", { 9'999'999, -9'999'998 } },
        { manyDigits + ", 2", "9999999, 2", { 9'999'999, -9'999'997 } },
        { "s" + manyDigits, "s90000", { kHold + 90'000'000 } },
        { "s" + tiny, "s0", { kHold } },
        // The longest rest must not code as a note length of 0.
        { "r90000", "r90000", { kHold - 1 } },
        { "r99999999999", "r90000", { kHold - 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.left(40).toStdString());
        const Mood::ParsedNotePattern parsed = Mood::parseNotePattern(c.input);
        EXPECT_EQ(parsed.text, c.rebuilt);
        EXPECT_EQ(parsed.steps, c.steps);
    }
}

// getNextItem cuts one item off the front of the text and leaves the remainder. A letter without a
// number gives 1; where no item starts, the text is untouched and the value is 1 as well.
TEST_F(NotePatterns, TokenizerReadsOneItem)
{
    struct Case {
        const char* text;
        int kind;
        double value;
        const char* rest;
    };
    const std::vector<Case> cases {
        { "12.5x", Mood::NumberItem, 12.5, "x" },
        { "s3r", Mood::LengthItem, 3, "r" },
        { "N", Mood::LengthItem, 1, "" },
        { "r", Mood::RestItem, 1, "" },
        { "px", Mood::RestItem, 1, "x" },
        { "ps2", Mood::RestItem, 1, "s2" },
        { ".", Mood::NumberItem, 0, "" },
        { "x1", Mood::NoItem, 1, "x1" },
        { "-1", Mood::NoItem, 1, "-1" },
        { "", Mood::NoItem, 1, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromLatin1(c.text);
        // Start values no case expects, so a call that doesn't write them is noticed.
        double value = -5;
        int kind = 99;
        Mood::getNextItem(text, value, kind);
        EXPECT_EQ(kind, c.kind);
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_EQ(text, QString::fromLatin1(c.rest));
    }
}

TEST_F(NotePatterns, InstallOnlyOnInstrumentsWithThePattern)
{
    // Instrument 1 has pattern 0 and gets two hand-made steps, 7 and 8, which must outlive the
    // installing of pattern 4.
    Mood::noteStep.redim(3, 3);
    Mood::noteStep(0, 1) = 2;
    Mood::noteStep(1, 1) = 7;
    Mood::noteStep(2, 1) = 8;
    Mood::StepIndex = { 5, 5, 5 };
    Mood::NoteIndex = { 4, 4, 4 };

    Mood::setNotePattern(4); // "1, 12", on instruments 0 and 2
    EXPECT_EQ(installed(0), (std::vector<int> { 1, 11 }));
    // Instrument 2 doesn't select by pattern, yet the steps are installed, since its pattern
    // number alone decides.
    EXPECT_EQ(installed(2), (std::vector<int> { 1, 11 }));
    EXPECT_EQ(installed(1), (std::vector<int> { 7, 8 }));
    // Note selection starts again for every instrument.
    EXPECT_EQ(Mood::StepIndex, (std::array<int, 3> { 1, 1, 1 }));
    EXPECT_EQ(Mood::NoteIndex, (std::array<int, 3> { 0, 0, 0 }));

    // A pattern no instrument has installs nothing, but still restarts them.
    Mood::StepIndex = { 5, 5, 5 };
    Mood::setNotePattern(9);
    EXPECT_EQ(installed(0), (std::vector<int> { 1, 11 }));
    EXPECT_EQ(Mood::StepIndex, (std::array<int, 3> { 1, 1, 1 }));
}

// 34 steps need 35 rows, counting row 0. The rows are kept when shorter patterns follow, and the
// count of 2 in row 0 tells how many are in use.
TEST_F(NotePatterns, StepRowsGrowAndNeverShrink)
{
    setPatterns(0, 14, 4, 4);
    Mood::setNotePattern(14); // "Escalier", 34 steps
    EXPECT_EQ(Mood::noteStep.rows(), 35);
    EXPECT_EQ(Mood::noteStep.cols(), 3);
    Mood::setNotePattern(4); // 2 steps
    EXPECT_EQ(Mood::noteStep.rows(), 35);
    EXPECT_EQ(installed(1), (std::vector<int> { 1, 11 }));
    setPatterns(0, 4, 4, 4);
    Mood::setNotePattern(4);
    EXPECT_EQ(Mood::noteStep.rows(), 35);
    EXPECT_EQ(Mood::noteStep(0, 0), 2);
}

// The false argument stores the rebuilt text but leaves the step count at the 0 that
// initNoteMethods set.
TEST_F(NotePatterns, EditWithoutInstallStoresTheText)
{
    QString text = QStringLiteral("1 n2,  3");
    Mood::setNotePattern(4, text, false);
    EXPECT_EQ(text, QStringLiteral("1 s2, 3"));
    EXPECT_EQ(Mood::notePattern.at(4), text);
    EXPECT_EQ(Mood::noteStep(0, 0), 0);
}

// A rejected text is replaced by the stored one, so the caller's string shows what is still in
// force.
TEST_F(NotePatterns, RejectedTextLeavesTextAndStepsAsTheyWere)
{
    Mood::setNotePattern(4);
    const Array2D<int> before = Mood::noteStep;
    for (const char* input : { "abc", "", "-3, -4" }) {
        SCOPED_TRACE(input);
        QString text = QString::fromLatin1(input);
        Mood::setNotePattern(4, text, true);
        EXPECT_EQ(text, QStringLiteral("1, 12"));
        EXPECT_EQ(Mood::notePattern.at(4), QStringLiteral("1, 12"));
        EXPECT_EQ(Mood::noteStep, before);
    }
}

TEST_F(NotePatterns, PatternOutsideTheListDoesNothing)
{
    for (int n : { -1, 22 }) {
        QString text = QStringLiteral("1, 2");
        Mood::setNotePattern(n, text, true);
        Mood::setNotePattern(n);
        EXPECT_EQ(text, QStringLiteral("1, 2"));
    }
    EXPECT_EQ(Mood::notePattern.size(), 22);
    EXPECT_EQ(Mood::noteStep.rows(), 2);
}

// Each s is an item of its own with a length of 1, and each "3 r" gives two steps, hence 200000
// and 2 * 50000. A parser that called itself once per item could exhaust the stack at these
// lengths.
TEST_F(NotePatterns, LongTextsParseWithoutDeepRecursion)
{
    const Mood::ParsedNotePattern letters = Mood::parseNotePattern(QString(200000, QLatin1Char('s')));
    EXPECT_EQ(letters.steps.size(), 200000u);
    QString items;
    for (int k = 0; k < 50000; ++k)
        items += QStringLiteral("3 r, ");
    EXPECT_EQ(Mood::parseNotePattern(items).steps.size(), 100000u);
}

// Stored codes and list positions differ in one place: 3 and 4 are swapped. The conversion is
// therefore its own inverse and serves both directions. usesPatternMethod takes the list position,
// 4, not the stored code.
TEST_F(NotePatterns, MethodCodeAndListPosition)
{
    const int codes[] = { -1, 0, 1, 2, 3, 4, 5 };
    const int positions[] = { -1, 0, 1, 2, 4, 3, 5 };
    for (size_t k = 0; k < std::size(codes); ++k) {
        EXPECT_EQ(Mood::noteSelectConvert(codes[k]), positions[k]);
        EXPECT_EQ(Mood::noteSelectConvert(Mood::noteSelectConvert(codes[k])), codes[k]);
    }
    EXPECT_TRUE(Mood::usesPatternMethod(4));
    for (int k : { -1, 3, 5 })
        EXPECT_FALSE(Mood::usesPatternMethod(k)) << k;
}

// usesPattern looks at the method, usesThisPattern at the pattern number, and
// usesPatternThisPattern needs both to match. usesPatternAll is true as soon as one instrument
// selects by pattern. The stored method is cut to a whole number, so 3.9 counts as 3.
TEST_F(NotePatterns, PatternPredicates)
{
    struct Case {
        double method;
        bool usesPattern;
    };
    const Case cases[] = {
        { 3, true },
        { 3.9, true },
        { 4, false },
        { 0, false },
        { 1e300, false },
        { -1e300, false },
        { std::numeric_limits<double>::quiet_NaN(), false },
    };
    for (const Case& c : cases) {
        Mood::Set(1, NoteMethod + 2) = c.method;
        EXPECT_EQ(Mood::usesPattern(2, 1), c.usesPattern) << c.method;
    }
    EXPECT_FALSE(Mood::usesPattern(3, 0)); // no fourth instrument, even though column 71 exists

    // Mood 0: instrument 0 by pattern 4; instruments 1 and 2 random with patterns 0 and 4.
    EXPECT_TRUE(Mood::usesThisPattern(4, 2, 0));
    EXPECT_TRUE(Mood::usesPatternThisPattern(4, 0, 0));
    EXPECT_FALSE(Mood::usesPatternThisPattern(4, 2, 0));
    EXPECT_FALSE(Mood::usesPatternThisPattern(0, 1, 0));
    EXPECT_TRUE(Mood::usesPatternAll(0));
    Mood::Set(1, NoteMethod + 2) = 2;
    EXPECT_FALSE(Mood::usesPatternAll(1));
    Mood::Set(1, NoteMethod + 1) = 3;
    EXPECT_TRUE(Mood::usesPatternAll(1));
}

// A second call must replace the lists, not append to them: the sizes stay 22, 5 and 4, the edited
// pattern 0 gets its text back and the step counts return to 0.
TEST_F(NotePatterns, InitNoteMethodsStartsOver)
{
    Mood::setNotePattern(4);
    Mood::notePattern[0] = QStringLiteral("2");
    Mood::notePatternName.append(QStringLiteral("Extra"));
    Mood::notePattern.append(QStringLiteral("1"));
    Mood::initNoteMethods();
    EXPECT_EQ(Mood::notePattern.size(), 22);
    EXPECT_EQ(Mood::OriginalNotePatternName.size(), 22);
    EXPECT_EQ(Mood::noteSelectMethod.size(), 5);
    EXPECT_EQ(Mood::noteTimingSelectMethod.size(), 4);
    EXPECT_EQ(Mood::notePattern.at(0), QStringLiteral("1, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Mood::noteStep(0, i), 0);
}

} // namespace
