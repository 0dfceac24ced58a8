/*
 * Checks how Ask::Box and Ask::Sheet pass a question to the installed Asker, and when they settle
 * it with a default answer instead. A ScriptedAsker installs itself for its lifetime and records
 * what reaches it. Its scripted answers are numbers that differ from the defaults, so the returned
 * value tells who answered.
 */
#include "services/asker.h"
#include "services/globals.h"

#include "scripted_asker.h"
#include "services/my_msg.h"

#include <gtest/gtest.h>

namespace {

class AskerTest : public ::testing::Test {
protected:
    void SetUp() override { Globals::resetModuleState(); }
    void TearDown() override { Globals::resetModuleState(); }
};

} // namespace

TEST_F(AskerTest, QuestionsReachTheInstalledAskerWithEverythingTheyCarry)
{
    ScriptedAsker asker([](const Question&) { return 7; });
    int window = 0; // any object stands for a window: the handle is opaque here
    // The style is 260, whose low byte is 4. The asker must see 4, without the higher bit.
    EXPECT_EQ(
        Ask::Sheet(QStringLiteral("Save?"), QStringLiteral("Why"), QStringLiteral("Save"), 256 + 4, &window),
        7);
    EXPECT_EQ(Ask::Box(QStringLiteral("Told"), QString(), QString(), 48), 7);
    EXPECT_EQ(Ask::Sheet(QStringLiteral("No window"), QString(), QString(), 0, nullptr), 7);
    ASSERT_EQ(asker.questions.size(), 3u);
    const Question& sheet = asker.questions[0];
    EXPECT_EQ(sheet.message, QStringLiteral("Save?"));
    EXPECT_EQ(sheet.explanation, QStringLiteral("Why"));
    EXPECT_EQ(sheet.defaultCaption, QStringLiteral("Save"));
    EXPECT_EQ(sheet.style, 4); // only the low byte counts
    EXPECT_EQ(sheet.window, &window);
    EXPECT_TRUE(sheet.sheet);
    EXPECT_FALSE(asker.questions[1].sheet);
    EXPECT_FALSE(asker.questions[2].sheet); // a sheet without a window is a box
}

TEST_F(AskerTest, WithAskFirstOffOnlyQuestionsAreSkippedAndTheyGetTheirDefault)
{
    // With AskFirst off, OK/Cancel and the two Yes/No styles are skipped. A lone OK,
    // Abort/Retry/Ignore and Retry/Cancel are still asked, and dontSkip forces any of the
    // skippable ones through, as the last row shows for 65.
    struct Case {
        int style;
        bool dontSkip;
        bool asked;
        // Compared only in rows where asked is false; in the others the script's 99 is expected.
        int answer; // without the asker's say
    };
    const Case cases[] = {
        { 48, false, true, 0 }, // OK alone: a message, always shown
        { 65, false, false, 1 }, // OK/Cancel
        { 3, false, false, 6 }, // Yes/No/Cancel
        { 36, false, false, 6 }, // Yes/No
        { 2, false, true, 5 }, // Abort/Retry/Ignore
        { 5, false, true, 4 }, // Retry/Cancel
        { 65, true, true, 1 }, // don't skip
    };
    ScriptedAsker asker([](const Question&) { return 99; });
    myMsg::AskFirst = false;
    for (const Case& c : cases) {
        asker.questions.clear();
        const int answer = Ask::Box(QStringLiteral("?"), QString(), QString(), c.style, c.dontSkip);
        EXPECT_EQ(asker.questions.size(), c.asked ? 1u : 0u) << c.style;
        EXPECT_EQ(answer, c.asked ? 99 : c.answer) << c.style;
    }
    // Style 65 was skipped above; with AskFirst on again it reaches the asker.
    myMsg::AskFirst = true;
    EXPECT_EQ(Ask::Box(QStringLiteral("?"), QString(), QString(), 65), 99);
}

TEST_F(AskerTest, WithoutAnAskerEveryQuestionGetsItsDefaultAnswer)
{
    for (const auto& [style, answer] :
        { std::pair { 48, 0 }, { 65, 1 }, { 3, 6 }, { 36, 6 }, { 2, 5 }, { 5, 4 } }) {
        EXPECT_EQ(Ask::Box(QStringLiteral("Nobody sees this"), QString(), QString(), style), answer) << style;
        // The fixture serves as the window, so this really is a sheet and not the box that a null
        // window would give.
        EXPECT_EQ(Ask::Sheet(QStringLiteral("Nor this"), QString(), QString(), style, this), answer) << style;
    }
    {
        // The inner block ends the script's life, and its destructor uninstalls it. The check
        // after the block then finds the DefaultAsker back in place.
        ScriptedAsker scripted;
        EXPECT_EQ(&Ask::asker(), &scripted);
    }
    EXPECT_NE(dynamic_cast<DefaultAsker*>(&Ask::asker()), nullptr);
}
