/*
 * Runs the new mood, reset and check commands on a real core, with a scripted asker in place of
 * the message boxes. A test first sets the static Mood state, then calls the command with the
 * core's mood store, then reads the recorded questions in the order they were asked. What the
 * store did is checked through its signals and its mood count, so wording and effect are tested
 * together.
 */
#include "windows/main_commands/mood_library_questions.h"

#include "core/glimwaver_core.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_lists.h"
#include "model/mood_tables.h"
#include "model/scales.h"
#include "scripted_asker.h"
#include "services/globals.h"
#include "services/my_msg.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vector>

namespace {

// The library commands as the menus offer them, on a core without an
// engine: the questions are asked here, the store does the rest.
class MoodLibraryQuestionsTest : public ::testing::Test {
protected:
    MoodLibraryQuestionsTest()
    {
        // The members are built before this body runs, so the asker and the core already exist
        // when the static state is reset and filled with 37 moods.
        Globals::resetModuleState();
        Mood::resetModuleState();
        Mood::SetupNotes();
        Mood::InitMoods(37);
        Mood::InitInstNames();
        // The lambda reads the answer when a question comes in, not now, so a test can change it
        // at the top of its body.
        asker.answerWith([this](const Question&) { return answer; });
    }
    ~MoodLibraryQuestionsTest() override { Globals::resetModuleState(); }

    // Counts from 0 over the whole test, not per command; at() throws when fewer questions were
    // asked.
    const Question& asked(size_t k) const { return asker.questions.at(k); }

    int windowStandIn = 0;
    // Only handed on to the asker, never used as a widget.
    const void* window = &windowStandIn;
    // 1 goes ahead with the command, 2 cancels it.
    int answer = 1;
    ScriptedAsker asker;
    GlimWaverCore core;
};

TEST_F(MoodLibraryQuestionsTest, CloneAsksAboutTheMoodItCopiesOnTheWindow)
{
    // The mood to copy is the current one. Moods count from 0, so with 37 of them the copy becomes
    // number 37.
    Mood::Num = 4;
    QSignalSpy added(&core.moods(), &MoodStore::moodAdded);
    MoodLibraryQuestions::newMood(core.moods(), window);
    ASSERT_EQ(asker.questions.size(), 1u);
    EXPECT_EQ(asked(0).message,
        QStringLiteral("Do You Want to Make a NEW Mood based on the Mood \"") + core.moods().name(4)
            + QStringLiteral("\" ?"));
    EXPECT_EQ(asked(0).explanation, QStringLiteral(" "));
    EXPECT_EQ(asked(0).defaultCaption, QStringLiteral("New Mood"));
    EXPECT_EQ(asked(0).style, 65);
    EXPECT_EQ(asked(0).window, window);
    EXPECT_TRUE(asked(0).sheet);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toInt(), 37);
    EXPECT_EQ(core.moods().name(37), QStringLiteral("New Mood"));
}

TEST_F(MoodLibraryQuestionsTest, ResetAsksWithItsCautionOnTheWindow)
{
    // Three moods more than the original 37, so that the reset has something to remove.
    Mood::InitMoods(40);
    QSignalSpy replaced(&core.moods(), &MoodStore::moodsReplaced);
    QSignalSpy reset(&core.moods(), &MoodStore::moodsReset);
    QSignalSpy status(&core.stateEvents(), &StateEvents::statusTextChanged);
    MoodLibraryQuestions::resetAll(core.moods(), window);
    ASSERT_EQ(asker.questions.size(), 1u);
    EXPECT_EQ(asked(0).message, QStringLiteral("Reset to Original Moods Only - Are you sure? (this can't be undone)"));
    EXPECT_EQ(asked(0).explanation,
        QStringLiteral("This will switch to the default Mood file ('GlimWaver Moods') and restore the original "
                       "Moods, Scales, etc., while removing any others."));
    EXPECT_EQ(asked(0).defaultCaption, QStringLiteral("Reset"));
    // Only the low eight bits are compared; higher bits in the style make no difference here.
    EXPECT_EQ(asked(0).style % 256, 49);
    EXPECT_EQ(asked(0).window, window);
    EXPECT_EQ(core.moods().count(), 37);
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    // The status line names the default mood file it switched to.
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(), QStringLiteral("File: \"GlimWaver Moods\""));
}

TEST_F(MoodLibraryQuestionsTest, CheckTellsHowManyItFoundOnTheWindow)
{
    // Nine short of the full 37, which is the number the second box has to name.
    Mood::InitMoods(28);
    QSignalSpy replaced(&core.moods(), &MoodStore::moodsReplaced);
    MoodLibraryQuestions::checkForNewMoods(core.moods(), window);
    ASSERT_EQ(asker.questions.size(), 2u);
    EXPECT_EQ(asked(0).message, QStringLiteral("Check for new Moods ?"));
    EXPECT_EQ(asked(0).explanation, QStringLiteral("(that were added with more recent GlimWaver versions)"));
    EXPECT_EQ(asked(0).defaultCaption, QStringLiteral("Check"));
    EXPECT_EQ(asked(0).style, 65);
    EXPECT_EQ(asked(1).message, QStringLiteral("9 New Moods Found"));
    EXPECT_EQ(asked(1).explanation, QStringLiteral("(and loaded)"));
    EXPECT_EQ(asked(1).defaultCaption, QStringLiteral("Excellent"));
    EXPECT_EQ(asked(1).style, 64);
    EXPECT_EQ(asked(1).window, window);
    EXPECT_EQ(replaced.count(), 1);

    // The library is full now. This run adds questions 2 and 3, the second of them the result, and
    // the count of replacements stays at 1.
    MoodLibraryQuestions::checkForNewMoods(core.moods(), window);
    ASSERT_EQ(asker.questions.size(), 4u);
    EXPECT_EQ(asked(3).message, QStringLiteral("No New Moods Found"));
    EXPECT_EQ(asked(3).explanation, QStringLiteral(" "));
    EXPECT_EQ(asked(3).defaultCaption, QStringLiteral("Oh Well"));
    EXPECT_EQ(replaced.count(), 1) << "nothing new, nothing replaced";

    // With AskFirst off nothing is shown, and the check still runs.
    Mood::InitMoods(28);
    myMsg::AskFirst = false;
    MoodLibraryQuestions::checkForNewMoods(core.moods(), window);
    EXPECT_EQ(asker.questions.size(), 4u);
    // The rise from 28 to 37 shows that the check ran without asking.
    EXPECT_EQ(core.moods().count(), 37);
}

TEST_F(MoodLibraryQuestionsTest, ACancelledQuestionChangesNothing)
{
    answer = 2;
    // This tempo and the file name below are markers: a reset that went ahead would switch to the
    // default mood file.
    Mood::Set(2, Tempo) = 9;
    MoodFileName::MoodsFileName = QStringLiteral("/some/file.glwv");
    QSignalSpy added(&core.moods(), &MoodStore::moodAdded);
    QSignalSpy replaced(&core.moods(), &MoodStore::moodsReplaced);
    QSignalSpy shown(&core.moods(), &MoodStore::themeShown);
    MoodLibraryQuestions::newMood(core.moods(), window);
    MoodLibraryQuestions::resetAll(core.moods(), window);
    MoodLibraryQuestions::checkForNewMoods(core.moods(), window);
    // One question for each command: a cancelled check shows no result box after it.
    EXPECT_EQ(asker.questions.size(), 3u);
    EXPECT_EQ(core.moods().count(), 37);
    EXPECT_EQ(Mood::Set(2, Tempo), 9);
    EXPECT_EQ(MoodFileName::MoodsFileName, QStringLiteral("/some/file.glwv"));
    // Counts can't be negative, so a sum of 0 means that none of the three signals came.
    EXPECT_EQ(added.count() + replaced.count() + shown.count(), 0);
}

} // namespace
