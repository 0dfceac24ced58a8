/*
 * Drives one SceneState through the global variables in Pictures and reads the outcome back from
 * them, from accessors and from Qt signals. A test fills the store with setPictures, and setList
 * where marked pictures matter, before it chooses a change mode and steps. Mode 0 picks at random,
 * mode 1 goes in order and mode 2 goes through the marked list. The variables outlive a test, so
 * the module state is reset around each one.
 */
#include "pictures/scene_state.h"

#include "services/globals.h"
#include "services/random.h"
#include "state/pictures.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>

namespace {

class SceneStateTest : public ::testing::Test {
protected:
    void SetUp() override { Globals::resetModuleState(); }
    void TearDown() override { Globals::resetModuleState(); }
    void setPictures(int count, int current)
    {
        Pictures::SceneCount = count;
        Pictures::SceneTitle = { QString::number(count) };
        // Index 0 belongs to no picture, so picture n has its title and time at index n. A count
        // of 3 gives four times and the titles "3", "P1", "P2", "P3".
        Pictures::SceneTime.assign(std::size_t(count) + 1, 60);
        for (int n = 1; n <= count; ++n)
            Pictures::SceneTitle.append(QStringLiteral("P%1").arg(n));
        Pictures::PicNum = current;
    }
    void setList(std::vector<int> marked)
    {
        Pictures::UserSceneNums = std::move(marked);
        Pictures::NumUserScenes = int(Pictures::UserSceneNums.size());
    }
    SceneState state { Random::shared() };
};

TEST_F(SceneStateTest, StepsByTheChangeMode)
{
    struct Step {
        const char* name;
        int mode;
        int pictures;
        std::vector<int> marked;
        int from;
        int step; // +1 next, -1 previous
        int to;
        int listIndex; // -99: not looked at
    };
    // In "list forward" picture 3 is not marked, and the step lands on 5, at index 1 of { 2, 5 }.
    // A mark of 9 in a store of 5 cannot be shown, so the picture stays and the index becomes -1.
    const Step steps[] = {
        { "in order wraps forward", 1, 3, {}, 3, +1, 1, -99 },
        { "in order wraps back", 1, 3, {}, 1, -1, 3, -99 },
        { "one picture shows itself again", 1, 1, {}, 1, +1, 1, -99 },
        { "list forward", 2, 5, { 2, 5 }, 3, +1, 5, 1 },
        { "list forward wraps", 2, 5, { 2, 5 }, 5, +1, 2, 0 },
        { "list back wraps", 2, 5, { 2, 5 }, 2, -1, 5, 1 },
        { "the only marked picture again", 2, 5, { 4 }, 4, +1, 4, 0 },
        { "empty list steps in order", 2, 5, {}, 5, +1, 1, -99 },
        { "marked beyond the store", 2, 5, { 9 }, 3, +1, 3, -1 },
        { "current 0, nothing findable", 2, 5, { 7, 8 }, 0, +1, 0, -1 },
        { "an unknown mode does nothing", 7, 5, {}, 2, +1, 2, -99 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The rows share one state object and the same globals, and the helpers do not set
        // UserSceneIndex. The reset has to come before the row is filled in.
        Globals::resetModuleState();
        setPictures(s.pictures, s.from);
        setList(s.marked);
        Pictures::SceneChangeMode = s.mode;
        Pictures::SceneTimeCount = 33;
        if (s.step > 0)
            state.NextPic();
        else
            state.PreviousPic();
        EXPECT_EQ(Pictures::PicNum, s.to);
        if (s.listIndex != -99) {
            EXPECT_EQ(Pictures::UserSceneIndex, s.listIndex);
        }
        // A step in a known mode restarts the display time from the 33 set above, even when it
        // lands on the same picture.
        if (s.mode >= 0 && s.mode <= 2) {
            EXPECT_EQ(Pictures::SceneTimeCount, 0);
        }
    }
}

// The one-second tick counts the picture timer while it is on (the program
// asks only while the picture window shows), whether or not sound plays.
TEST_F(SceneStateTest, ThePictureTimerCountsPastTheDisplayTime)
{
    setPictures(2, 1);
    // Picture 1 has 3 seconds. Reading index 0 by mistake would change the picture a second early.
    Pictures::SceneTime = { 2, 3, 60 };
    Pictures::SceneChangeMode = 1;
    QSignalSpy counted(&state, &SceneState::timerCounted);
    for (int tick = 0; tick < 4; ++tick)
        state.countSecond();
    EXPECT_EQ(counted.count(), 0) << "timer off";
    EXPECT_EQ(Pictures::PicNum, 1);
    Pictures::SceneTimerOn = true;
    for (int tick = 0; tick < 4; ++tick) {
        state.countSecond();
        EXPECT_EQ(Pictures::PicNum, tick < 3 ? 1 : 2) << "the fourth second passes a display time of 3";
    }
    EXPECT_EQ(Pictures::SceneTimeCount, 0);
    EXPECT_EQ(counted.count(), 4);
}

TEST_F(SceneStateTest, RandomStaysInTheStore)
{
    setPictures(4, 2);
    Pictures::SceneChangeMode = 0;
    Random::shared().Seed(3);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        state.NextPic();
        ASSERT_GE(Pictures::PicNum, 1);
        ASSERT_LE(Pictures::PicNum, 4);
        seen.insert(Pictures::PicNum);
    }
    // With the bounds checked above, four different numbers mean that each of 1 to 4 came up.
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(SceneStateTest, NothingToChooseWithoutPictures)
{
    setPictures(0, 0);
    QSignalSpy shown(&state, &SceneState::pictureShown);
    for (int mode : { 0, 1, 2 }) {
        Pictures::SceneChangeMode = mode;
        state.NextPic();
        state.PreviousPic();
    }
    state.SelectSequentialScene(1);
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(Pictures::PicNum, 0);
    Pictures::SceneTimerOn = true;
    // With no picture to time, the update turns the timer off itself.
    state.UpdateSceneTimer();
    EXPECT_FALSE(Pictures::SceneTimerOn);
}

TEST_F(SceneStateTest, WheelWrapsEvenWithoutPictures)
{
    struct Case {
        int pictures;
        int from;
        int step;
        int to;
    };
    // Past the last number comes 1, and below 1 comes the last number. In an empty store 0 + 1
    // therefore gives 1, while 0 - 1 gives the count, 0.
    const Case cases[] = { { 3, 3, +1, 1 }, { 3, 1, -1, 3 }, { 3, 2, 0, 2 }, { 3, 0, 0, 3 }, { 0, 0, +1, 1 },
        { 0, 0, -1, 0 } };
    for (const Case& c : cases) {
        setPictures(c.pictures, c.from);
        // A new spy for each case, so at(0) is this step's signal. A step of 0 also sends one.
        QSignalSpy shown(&state, &SceneState::pictureShown);
        Pictures::SceneTimeCount = 9;
        state.WheelStep(c.step);
        EXPECT_EQ(Pictures::PicNum, c.to);
        ASSERT_EQ(shown.count(), 1);
        EXPECT_EQ(shown.at(0).at(0).toInt(), c.to);
        EXPECT_EQ(Pictures::SceneTimeCount, 0);
    }
}

TEST_F(SceneStateTest, ABadNumberLeavesTheCurrentPicture)
{
    setPictures(3, 2);
    state.DisplayPicture(7);
    EXPECT_EQ(Pictures::PicNum, 2);
    EXPECT_EQ(state.shownPicture(), 2);
    state.DisplayPicture(0);
    EXPECT_EQ(Pictures::PicNum, 2);
    state.DisplayPicture(3);
    EXPECT_EQ(Pictures::PicNum, 3);
    EXPECT_EQ(state.title(3), "P3");
    EXPECT_EQ(state.displayTime(3), 60);
    EXPECT_EQ(state.displayTime(4), 0);
}

} // namespace
