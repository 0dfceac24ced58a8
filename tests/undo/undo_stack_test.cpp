#include "undo_fakes.h"

#include "services/globals.h"
#include "services/pending_saves.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class UndoStackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PendingSaves::AutoSaveFiles = true;
        PendingSaves::SaveMoods = false;
        PendingSaves::SavePrefs = false;
    }
    void TearDown() override
    {
        PendingSaves::AutoSaveFiles = true;
        PendingSaves::SaveMoods = false;
        PendingSaves::SavePrefs = false;
    }

    FakeHost host;
    UndoStack stack { &host, 0 };
    FakeValueControl knob { stack, QStringLiteral("Knob") };
    FakeValueControl slider { stack, QStringLiteral("Slider") };
};

TEST_F(UndoStackTest, MenuTextsFollowTheHistory)
{
    EXPECT_EQ(stack.undoMenuText(), "Can't Undo");
    EXPECT_EQ(stack.redoMenuText(), "Can't Redo");

    knob.userSets(50, 1, QStringLiteral("Volume"));
    EXPECT_TRUE(stack.HasUndo());
    EXPECT_FALSE(stack.HasRedo());
    EXPECT_EQ(stack.undoMenuText(), "Undo Instrument #2 : Volume Knob");
    EXPECT_EQ(stack.redoMenuText(), "Can't Redo");

    stack.Undo();
    EXPECT_EQ(stack.undoMenuText(), "Can't Undo");
    EXPECT_EQ(stack.redoMenuText(), "Redo Instrument #2 : Volume Knob");

    stack.Reset();
    EXPECT_EQ(stack.undoMenuText(), "Can't Undo");
    EXPECT_EQ(stack.redoMenuText(), "Can't Redo");
}

// After the moods were all replaced, no window's history reaches back: every
// live stack empties and counts as unchanged; a stack that has ended is left
// alone.
TEST_F(UndoStackTest, ResetAllUndoEmptiesEveryLiveStack)
{
    FakeHost otherHost;
    UndoStack other { &otherHost, 0 };
    FakeValueControl otherKnob { other, QStringLiteral("Knob") };
    knob.userSets(50, 1);
    otherKnob.userSets(7, 0);
    {
        UndoStack gone { nullptr, 0 };
    }
    ASSERT_TRUE(stack.HasUndo());
    ASSERT_TRUE(other.HasChanged());

    UndoStack::ResetAllUndo();
    for (UndoStack* s : { &stack, &other }) {
        EXPECT_FALSE(s->HasUndo());
        EXPECT_FALSE(s->HasRedo());
        EXPECT_FALSE(s->HasChanged());
        EXPECT_EQ(s->undoMenuText(), "Can't Undo");
    }
}

// A change that cannot be undone moved what the entries name: nothing can be
// undone or redone any more, and the window stays as changed as it was.
TEST_F(UndoStackTest, DroppedHistoryOffersNothingAndKeepsTheChangedState)
{
    struct Case {
        const char* what;
        bool savedFirst; // the change was saved before the drop
        bool changed;
    };
    const Case cases[] = { { "unsaved changes", false, true }, { "saved changes", true, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stack.ResetUndo();
        knob.userSets(10);
        slider.userSets(20);
        stack.Undo(); // something to redo as well
        if (c.savedFirst)
            stack.ClearChangeFlags();

        stack.DropHistory();

        EXPECT_FALSE(stack.HasUndo());
        EXPECT_FALSE(stack.HasRedo());
        EXPECT_EQ(stack.undoMenuText(), "Can't Undo");
        EXPECT_EQ(stack.redoMenuText(), "Can't Redo");
        EXPECT_EQ(stack.HasChanged(), c.changed);
        EXPECT_EQ(host.mark, c.changed);
        stack.Undo();
        stack.Redo();
        EXPECT_EQ(knob.value, 10) << "nothing replayed";
        EXPECT_EQ(slider.value, 0);
    }
}

TEST_F(UndoStackTest, MenuTextPrefixes)
{
    struct Case {
        int instrument;
        QString what;
        QString expected;
    };
    const Case cases[] {
        { 0, "Volume", "Instrument #1 : Volume Knob" },
        { 2, "Pan", "Instrument #3 : Pan Knob" },
        { -1, "Tempo", "Tempo Knob" },
    };
    for (const auto& c : cases) {
        stack.ResetUndo();
        knob.userSets(knob.value + 1, c.instrument, c.what);
        EXPECT_EQ(stack.actions().back()->menuText, c.expected);
    }
    // An empty text keeps the action's own menu text.
    auto action = std::make_shared<ChangeAction>(&knob, 3);
    action->menuText = QStringLiteral("Own");
    stack.Record(action, QString());
    EXPECT_EQ(stack.actions().back()->menuText, "Own");
}

TEST_F(UndoStackTest, ReplayReplacesTheEntryInPlace)
{
    knob.userSets(10);
    knob.userSets(20);
    const auto first = stack.actions()[0];
    for (int i = 0; i < 10; ++i) {
        stack.Undo();
        EXPECT_EQ(knob.value, 10);
        ASSERT_EQ(stack.actions().size(), 2u);
        EXPECT_EQ(stack.index(), 0);
        stack.Redo();
        EXPECT_EQ(knob.value, 20);
        ASSERT_EQ(stack.actions().size(), 2u);
        EXPECT_EQ(stack.index(), 1);
    }
    EXPECT_EQ(stack.actions()[0], first);
    EXPECT_EQ(stack.actions()[1]->menuText, "Volume Knob");
    // The flags are set only inside the sender's Undo, and never together.
    ASSERT_EQ(knob.seenUndoing.size(), 20u);
    for (size_t i = 0; i < knob.seenUndoing.size(); ++i) {
        EXPECT_EQ(knob.seenUndoing[i], i % 2 == 0);
        EXPECT_EQ(knob.seenRedoing[i], i % 2 == 1);
    }
    EXPECT_FALSE(stack.undoing());
    EXPECT_FALSE(stack.redoing());
}

TEST_F(UndoStackTest, ReplayShowsTheSendersPageFirst)
{
    knob.userSets(10);
    stack.Undo();
    ASSERT_EQ(host.pagesShown.size(), 1u);
    EXPECT_EQ(host.pagesShown[0], &knob);
}

TEST_F(UndoStackTest, SenderThatRecordsNothingGetsTheSameActionOnRedo)
{
    knob.userSets(10);
    const auto entry = stack.actions()[0];
    knob.recordNothing = true;
    stack.Undo();
    stack.Redo();
    EXPECT_EQ(stack.actions()[0], entry);
}

TEST_F(UndoStackTest, AnotherSenderEndsTheCurrentSendersRun)
{
    knob.userSets(1);
    knob.userSets(2);
    EXPECT_EQ(knob.endCalls, 0);
    slider.userSets(5);
    EXPECT_EQ(knob.endCalls, 1);
    EXPECT_EQ(slider.endCalls, 0);
}

TEST_F(UndoStackTest, FileCodes)
{
    struct Case {
        bool autoSave;
        int code; // -1: plain MakeUndo
        bool moods;
        bool prefs;
    };
    const Case cases[] {
        { true, -1, true, false },
        { true, 0, true, false },
        { true, 1, false, true },
        { true, 2, true, true },
        { true, 255, false, false },
        { true, 7, false, false },
        { false, 2, false, false },
        { false, -1, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        stack.ResetUndo();
        PendingSaves::AutoSaveFiles = c.autoSave;
        PendingSaves::SaveMoods = PendingSaves::SavePrefs = false;
        auto action = std::make_shared<ChangeAction>(&knob, 0);
        action->menuText = QStringLiteral("Knob");
        if (c.code < 0)
            stack.MakeUndo(0, action, QStringLiteral("Volume"));
        else
            stack.MakeUndo2(action, QStringLiteral("Volume"), static_cast<std::uint8_t>(c.code));
        EXPECT_EQ(PendingSaves::SaveMoods, c.moods);
        EXPECT_EQ(PendingSaves::SavePrefs, c.prefs);
        EXPECT_TRUE(host.mark);
    }
}

TEST_F(UndoStackTest, PlainMakeUndoAfterMakeUndo2MarksTheMoodFileAgain)
{
    stack.MakeUndo2(std::make_shared<ChangeAction>(&knob, 0), QStringLiteral("Theme"), 1);
    EXPECT_FALSE(PendingSaves::SaveMoods);
    stack.MakeUndo(0, std::make_shared<ChangeAction>(&knob, 0), QStringLiteral("Volume"));
    EXPECT_TRUE(PendingSaves::SaveMoods);
}

TEST_F(UndoStackTest, ReplayStillMarksTheFile)
{
    knob.userSets(10);
    PendingSaves::SaveMoods = false;
    stack.Undo();
    EXPECT_TRUE(PendingSaves::SaveMoods);
}

TEST_F(UndoStackTest, ModifiedMarkFollowsHasChanged)
{
    PendingSaves::AutoSaveFiles = false;
    knob.userSets(10);
    EXPECT_TRUE(host.mark);
    stack.Undo();
    EXPECT_FALSE(host.mark);
    stack.Redo();
    EXPECT_TRUE(host.mark);
    stack.ClearChangeFlags();
    EXPECT_FALSE(host.mark);
    stack.MakeUndo2(std::make_shared<ChangeAction>(&knob, 0), QStringLiteral("Colour"), 255);
    EXPECT_TRUE(host.mark);
}

// Sequences of record (r), undo (u), redo (d), save point (s) and the limit,
// with the answer of HasChanged at the end.
TEST_F(UndoStackTest, SavePointSequences)
{
    struct Case {
        const char* name;
        int limit;
        const char* steps;
        int entries;
        int index;
        bool changed;
    };
    const Case cases[] {
        { "back to the save point", 0, "rrsru", 3, 1, false },
        { "undo all after the save point", 0, "rrrsuuud", 3, 0, true },
        // The saved state lay in the dropped redo part: unreachable for good,
        // even where index comes back to the old number.
        { "recording past a lost save point", 0, "rrrsuurrr", 4, 3, true },
        { "lost save point after undoing one", 0, "rrrsuurrru", 4, 2, true },
        // Trimming moves the save point with its entry.
        { "trim keeps the save point on its entry", 3, "rrrsru", 3, 1, false },
        { "trim keeps the save point, not there yet", 3, "rrrsr", 3, 2, true },
        // The saved state was the one before the dropped entry.
        { "trim drops the saved state", 2, "srrr", 2, 1, true },
        { "trim drops the saved state, undo all", 2, "srrruu", 2, -1, true },
        { "limit keeps three of five", 3, "rrrrr", 3, 2, true },
        { "save point then nothing", 0, "rrs", 2, 1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stack.ResetUndo();
        stack.SetUndoLimit(c.limit);
        for (const char* p = c.steps; *p != 0; ++p) {
            switch (*p) {
            case 'r':
                knob.userSets(knob.value + 1);
                break;
            case 'u':
                stack.Undo();
                break;
            case 'd':
                stack.Redo();
                break;
            case 's':
                stack.ClearChangeFlags();
                break;
            }
        }
        EXPECT_EQ(static_cast<int>(stack.actions().size()), c.entries);
        EXPECT_EQ(stack.index(), c.index);
        EXPECT_EQ(stack.HasChanged(), c.changed);
        EXPECT_EQ(host.mark, c.changed);
    }
}

TEST_F(UndoStackTest, LoweringTheLimitTrimsAtTheNextRecord)
{
    for (int i = 1; i <= 5; ++i)
        knob.userSets(i);
    stack.SetUndoLimit(2);
    EXPECT_EQ(stack.actions().size(), 5u);
    knob.userSets(6);
    EXPECT_EQ(stack.actions().size(), 2u);
    EXPECT_EQ(stack.index(), 1);
    stack.Undo();
    stack.Undo();
    EXPECT_EQ(knob.value, 4);
    stack.Undo();
    EXPECT_EQ(knob.value, 4);
}

TEST_F(UndoStackTest, NewRecordDropsTheRedoPart)
{
    knob.userSets(1);
    knob.userSets(2);
    stack.Undo();
    EXPECT_TRUE(stack.HasRedo());
    slider.userSets(9);
    EXPECT_FALSE(stack.HasRedo());
    EXPECT_EQ(stack.redoMenuText(), "Can't Redo");
    EXPECT_EQ(stack.actions().size(), 2u);
}

TEST_F(UndoStackTest, NothingToReplayOnlyRefreshesTheMark)
{
    QSignalSpy spy(&stack, &UndoStack::changed);
    host.mark = true;
    stack.Undo();
    stack.Redo();
    EXPECT_FALSE(host.mark);
    EXPECT_EQ(stack.index(), -1);
    EXPECT_TRUE(stack.actions().empty());
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(UndoStackTest, NullActionOrMissingSenderIsRefused)
{
    knob.userSets(1);
    PendingSaves::SaveMoods = false;
    stack.MakeUndo(0, nullptr, QStringLiteral("Volume"));
    EXPECT_FALSE(stack.Record(nullptr, QStringLiteral("x")));
    stack.MakeUndo2(std::make_shared<ChangeAction>(nullptr, 0), QStringLiteral("Volume"), 0);
    EXPECT_EQ(stack.actions().size(), 1u);
    EXPECT_EQ(stack.index(), 0);
    EXPECT_FALSE(PendingSaves::SaveMoods);
}

TEST_F(UndoStackTest, DestroyedSenderIsSteppedOverWithoutReplay)
{
    knob.userSets(1);
    auto gone = std::make_unique<FakeValueControl>(stack, QStringLiteral("Slider"));
    gone->userSets(5);
    gone.reset();
    // Recording after it must not call into the dead sender either.
    knob.userSets(2);
    stack.Undo();
    EXPECT_EQ(knob.value, 1);
    stack.Undo(); // the dead entry: nothing replays, nothing crashes
    EXPECT_EQ(stack.index(), 0);
    EXPECT_EQ(stack.actions().size(), 3u);
    stack.Undo();
    EXPECT_EQ(knob.value, 0);
    stack.Redo();
    stack.Redo();
    EXPECT_EQ(stack.index(), 1);
}

TEST_F(UndoStackTest, PopUndoStack)
{
    stack.PopUndoStack();
    EXPECT_EQ(stack.index(), -1);

    knob.userSets(1);
    stack.PopUndoStack();
    EXPECT_TRUE(stack.actions().empty());
    EXPECT_EQ(stack.saveIndex(), -1);
    EXPECT_FALSE(stack.HasChanged());
    EXPECT_FALSE(host.mark);

    // With a redo part the newest entry is not the current one: nothing is
    // withdrawn, the history stays as it is.
    knob.userSets(2);
    knob.userSets(3);
    stack.Undo();
    stack.PopUndoStack();
    EXPECT_EQ(stack.actions().size(), 2u);
    EXPECT_EQ(stack.index(), 0);
}

TEST_F(UndoStackTest, RemoveMyUndosRemovesOnlyThatWindowsControls)
{
    QObject windowA;
    QObject windowB;
    FakeValueControl a1(stack, "Knob", &windowA);
    FakeValueControl b1(stack, "Knob", &windowB);
    a1.userSets(1); // 0
    b1.userSets(1); // 1
    a1.userSets(2); // 2
    b1.userSets(2); // 3
    stack.Undo(); // index 2
    stack.removeMyUndos(&windowA);
    ASSERT_EQ(stack.actions().size(), 2u);
    EXPECT_EQ(stack.index(), 0); // the current entry (2) went: index moves to the one before
    EXPECT_EQ(stack.actions()[0]->senderObject(), &b1);

    FakeValueControl c1(stack, "Knob", &windowA);
    stack.ResetUndo();
    b1.userSets(3);
    c1.userSets(1);
    stack.Undo(); // index 0, c1's entry is in the redo part
    stack.removeMyUndos(&windowA);
    EXPECT_EQ(stack.index(), 0);
    EXPECT_EQ(stack.actions().size(), 1u);
}

// The save point must stay on the entry it was set on when a window's entries
// go: otherwise a closed window leaves the main window marked as changed after
// a save, or unmarked with unsaved changes.
TEST_F(UndoStackTest, RemoveMyUndosKeepsTheSavePointOnItsEntry)
{
    struct Case {
        const char* history; // 'a': a control in the closing window, 'b': elsewhere
        int undos; // steps undone after recording
        int saveAfterUndos; // steps undone when the save point was set
        int expectedSaveIndex;
        bool expectedChanged;
    };
    const Case cases[] {
        { "abab", 0, 0, 1, false }, // saved at the end: stays on the end
        { "aabb", 1, 1, 0, false }, // saved at b's first entry, two a's before it go
        { "abab", 0, 1, 0, true }, // saved on an a entry: the save point moves to the b before it
        { "abb", 0, 2, -1, true }, // saved at the a entry itself: the state before it
        { "bba", 0, 1, 1, false }, // a's entry after the save point is in the way no more
        { "babb", 2, 2, 0, false }, // save point and position both behind a removed entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.history);
        QObject windowA;
        QObject windowB;
        FakeValueControl a(stack, "Knob", &windowA);
        FakeValueControl b(stack, "Knob", &windowB);
        stack.ResetUndo();
        int value = 0;
        for (const char* h = c.history; *h != '\0'; ++h)
            (*h == 'a' ? a : b).userSets(++value);
        for (int i = 0; i < c.saveAfterUndos; ++i)
            stack.Undo();
        stack.ClearChangeFlags();
        for (int i = c.saveAfterUndos; i < c.undos; ++i)
            stack.Undo();
        for (int i = c.undos; i < c.saveAfterUndos; ++i)
            stack.Redo();

        stack.removeMyUndos(&windowA);

        EXPECT_EQ(stack.saveIndex(), c.expectedSaveIndex);
        EXPECT_EQ(stack.HasChanged(), c.expectedChanged);
        EXPECT_EQ(host.mark, c.expectedChanged);
    }
}

TEST_F(UndoStackTest, StackWithoutWindowUsesTheMainHost)
{
    FakeHost mainHost;
    UndoStack::setMainHost(&mainHost);
    UndoStack orphan;
    UndoStack::setMainHost(nullptr);
    FakeValueControl c(orphan, "Knob");
    c.userSets(3);
    EXPECT_TRUE(mainHost.mark);
}

} // namespace
