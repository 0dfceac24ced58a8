/*
 * Closes undo windows under different settings and answers, then checks the control's value, the
 * history and the files written. A ValueControl reports each change to its window's undo stack,
 * and close() decides from that stack and the global settings whether to ask. TestWindow answers
 * the question from a field, while PlainWindow lets the real SavePrompt come up. The fixture
 * replaces the program hooks with counters and sets the PendingSaves globals before each test,
 * then puts hooks and settings back afterwards.
 */
#include "undo/widgets/undo_window.h"

#include "services/globals.h"
#include "services/pending_saves.h"
#include "services/quitting.h"
#include "undo/edit_menu_items.h"
#include "undo/widgets/save_prompt.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <QAction>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A value control on a window: every user change is reported and recorded by
// the window as "Instrument #<n> : Volume Knob".
class ValueControl : public QWidget, public UndoProvider {
public:
    ValueControl(UndoWindow& window, QWidget* parent)
        : QWidget(parent)
        , m_window(window)
    {
    }
    void userSets(int v)
    {
        // The action must take the old value before it is overwritten, since that is what an undo
        // restores.
        auto action = std::make_shared<ChangeAction>(this, value);
        value = v;
        FireModifiedEvent(action, QStringLiteral("Knob"));
    }
    // Undoing goes through userSets, so it reports an opposite action holding the value being
    // left. After a change from 0 to 5, the undo sets 0 and reports an action holding 5, which a
    // redo then applies. The static_cast relies on this control recording nothing but
    // ChangeActions.
    void Undo(const UndoableActionPtr& action) override
    {
        // Called before the value changes, so a test can look at the window as it is at the moment
        // of the undo.
        if (onUndo)
            onUndo();
        userSets(static_cast<ChangeAction*>(action.get())->oldContents.toInt());
    }
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override
    {
        action->menuText = menuText;
        // The stack counts instruments from zero: the 1 passed here appears in the menu as
        // "Instrument #2".
        m_window.uMgr()->MakeUndo(1, action, QStringLiteral("Volume"));
    }
    void EndCurrentAction() override { }
    QString ClassName() const override { return QStringLiteral("ValueControl"); }

    int value = 0;
    std::function<void()> onUndo;

private:
    UndoWindow& m_window;
};

// Replaces the window's questions and reports with preset answers and counters, so close() runs to
// its end without a modal dialog.
class TestWindow : public UndoWindow {
public:
    TestWindow()
    {
        setWindowTitle(QStringLiteral("Test"));
        // The window is the control's parent and deletes it, so the plain pointer needs no
        // cleanup.
        control = new ValueControl(*this, this);
    }
    ValueControl* control;
    int answer = 0; // what the save prompt answers
    int prompts = 0;
    int failures = 0;
    int unwindShort = 0;
    bool refuseClose = false;
    // Already 1 when a test body starts, because SetUp shows the window.
    int opens = 0;

protected:
    int askToSave() override
    {
        ++prompts;
        return answer;
    }
    void reportSaveFailure() override { ++failures; }
    void reportUnwindIncomplete() override { ++unwindShort; }
    bool CancelClose(bool) override { return refuseClose; }
    void onOpen() override { ++opens; }
};

class UndoWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With automatic saving on, a changed window closes without asking, so the prompt tests
        // need it off.
        PendingSaves::AutoSaveFiles = false;
        PendingSaves::SaveMoods = PendingSaves::SavePrefs = false;
        // Starts above zero so that a test can see a save bring it down to 0.
        PendingSaves::SaveDelayCount = 5;
        auto& hooks = UndoTools::hooks();
        // Copied before the hooks are replaced. The replacements capture this fixture, so they
        // must not stay installed after it is gone.
        saved = hooks;
        hooks.savePrefsFile = [this] {
            ++prefsWrites;
            if (prefsWriteWorks)
                PendingSaves::SavePrefs = false;
            return prefsWriteWorks;
        };
        hooks.saveMoodsFile = [this] {
            ++moodsWrites;
            if (moodsWriteWorks)
                PendingSaves::SaveMoods = false;
            return moodsWriteWorks;
        };
        hooks.cancelQuit = [this] { ++quitsCancelled; };
        window.show();
    }
    void TearDown() override
    {
        // The window still exists at this point. Its destructor runs later with the fixture, when
        // the hooks no longer point here.
        UndoTools::hooks() = saved;
        UndoTools::theUndoLimit = 0;
        PendingSaves::AutoSaveFiles = true;
        PendingSaves::SaveMoods = PendingSaves::SavePrefs = false;
    }

    UndoTools::ProgramHooks saved;
    int prefsWrites = 0;
    int moodsWrites = 0;
    int quitsCancelled = 0;
    bool prefsWriteWorks = true;
    bool moodsWriteWorks = true;
    TestWindow window;
};

TEST_F(UndoWindowTest, ClosingWithoutAPromptWhenNothingAsks)
{
    struct Case {
        const char* name;
        bool autoSave;
        bool skip;
        bool changed;
    };
    const Case cases[] {
        { "no changes", false, false, false },
        { "automatic saving on", true, false, true },
        { "skipPrompt", false, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The one window serves all cases, so each round has to open it again after the previous
        // close. The prompt count is never reset and must stay 0 throughout.
        window.show();
        PendingSaves::AutoSaveFiles = c.autoSave;
        window.skipPrompt = c.skip;
        if (c.changed)
            window.control->userSets(3);
        EXPECT_TRUE(window.close());
        EXPECT_EQ(window.prompts, 0);
    }
}

TEST_F(UndoWindowTest, DerivedWindowRefusingTheCloseIsNeverPrompted)
{
    window.control->userSets(3);
    window.refuseClose = true;
    EXPECT_FALSE(window.close());
    // Shows the order inside close(): CancelClose has its say before the question, so a refusal
    // leaves both the change and the history alone.
    EXPECT_EQ(window.prompts, 0);
    EXPECT_TRUE(window.isOpen());
    EXPECT_EQ(window.uMgr()->actions().size(), 1u);
}

TEST_F(UndoWindowTest, CancelKeepsTheWindowAndCallsTheQuitOff)
{
    window.control->userSets(3);
    window.answer = 0;
    EXPECT_FALSE(window.close());
    EXPECT_EQ(window.prompts, 1);
    // A cancelled close also has to stop a quit in progress, which goes through the cancelQuit
    // hook.
    EXPECT_EQ(quitsCancelled, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.uMgr()->actions().size(), 1u);
    EXPECT_TRUE(window.isWindowModified());
}

TEST_F(UndoWindowTest, SaveWritesTheMarkedFilesAndSetsTheSavePoint)
{
    window.control->userSets(3);
    PendingSaves::SavePrefs = true; // left from a change made while automatic saving was on
    window.answer = 1;
    EXPECT_TRUE(window.close());
    // Just the preferences are marked, so the moods file is not touched. Saving writes what is
    // marked, whereas Don't Save, tested below, writes both files.
    EXPECT_EQ(prefsWrites, 1);
    EXPECT_EQ(moodsWrites, 0);
    EXPECT_FALSE(PendingSaves::SavePrefs);
    EXPECT_EQ(PendingSaves::SaveDelayCount, 0);
    EXPECT_FALSE(window.uMgr()->HasChanged());
    EXPECT_FALSE(window.isWindowModified());
    // Saving moves the save point to the current state instead of undoing, so the value stays.
    EXPECT_EQ(window.control->value, 3);
}

TEST_F(UndoWindowTest, FailedSaveKeepsTheChangeAndSaysSo)
{
    window.control->userSets(3);
    PendingSaves::SaveMoods = true;
    // The failing write leaves SaveMoods set, and close() must then behave much like a cancel: the
    // window stays, the change still counts as unsaved and the quit is called off.
    moodsWriteWorks = false;
    window.answer = 1;
    EXPECT_FALSE(window.close());
    EXPECT_EQ(window.failures, 1);
    EXPECT_TRUE(PendingSaves::SaveMoods);
    EXPECT_TRUE(window.uMgr()->HasChanged());
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(quitsCancelled, 1);
}

TEST_F(UndoWindowTest, DontSaveUndoesBackToTheSavePointAndWritesBothFiles)
{
    window.control->userSets(1);
    // Makes the value 1 the saved state. The three changes after it are what Don't Save has to
    // take back: 4 to 3, to 2, to 1.
    window.uMgr()->ClearChangeFlags();
    window.control->userSets(2);
    window.control->userSets(3);
    window.control->userSets(4);
    window.answer = -1;
    EXPECT_TRUE(window.close());
    EXPECT_EQ(window.control->value, 1);
    // The action that set the 1 lies before the save point and stays applied, so the index rests
    // on it, at 0, and does not go to -1.
    EXPECT_EQ(window.uMgr()->index(), 0);
    EXPECT_EQ(prefsWrites, 1);
    EXPECT_EQ(moodsWrites, 1);
    EXPECT_FALSE(window.uMgr()->HasChanged());
    EXPECT_EQ(window.unwindShort, 0);
}

TEST_F(UndoWindowTest, DontSaveRedoesForwardWhenUndonePastTheSavePoint)
{
    window.control->userSets(1);
    window.control->userSets(2);
    // The save point is at the value 2. Two undos then go below it to 0, so the way back to the
    // saved state is forward: 0 to 1 to 2.
    window.uMgr()->ClearChangeFlags();
    window.uMgr()->Undo();
    window.uMgr()->Undo();
    EXPECT_EQ(window.control->value, 0);
    window.answer = -1;
    EXPECT_TRUE(window.close());
    EXPECT_EQ(window.control->value, 2);
}

TEST_F(UndoWindowTest, DontSaveSaysSoWhenTheSavedStateIsOutOfReach)
{
    UndoTools::theUndoLimit = 2;
    // SetUp has already opened the window, so the new limit has to be handed to it explicitly.
    window.SetUndoLimit();
    window.uMgr()->ClearChangeFlags(); // saved with the value 0
    // The three actions hold the old values 0, 1 and 2. With a limit of 2 the one holding 0 is
    // lost, so unwinding stops at 1, one step short of the saved state. The window closes all the
    // same and reports the shortfall once.
    for (int i = 1; i <= 3; ++i)
        window.control->userSets(i); // the first change drops out of the history
    window.answer = -1;
    EXPECT_TRUE(window.close());
    EXPECT_EQ(window.control->value, 1);
    EXPECT_EQ(window.unwindShort, 1);
    EXPECT_EQ(window.prompts, 1);
}

TEST_F(UndoWindowTest, EditItemsFollowTheFrontWindowAndResetAtClose)
{
    QAction undo;
    QAction redo;
    // From here the two menu items follow the front undo window, and their texts and enabled
    // states change with its history.
    UndoTools::followEditItems(&undo, &redo);
    window.control->userSets(5);
    EXPECT_EQ(undo.text(), "Undo Instrument #2 : Volume Knob");
    EXPECT_TRUE(undo.isEnabled());
    EXPECT_EQ(redo.text(), "Can't Redo");
    EXPECT_FALSE(redo.isEnabled());

    EXPECT_TRUE(UndoTools::EditUndo());
    // One undo empties the undo side and fills the redo side, with the same description under the
    // other verb.
    EXPECT_EQ(window.control->value, 0);
    EXPECT_EQ(undo.text(), "Can't Undo");
    EXPECT_EQ(redo.text(), "Redo Instrument #2 : Volume Knob");
    EXPECT_TRUE(UndoTools::EditRedo());
    EXPECT_EQ(window.control->value, 5);

    // Lets the window close without a question, so the item texts afterwards come from the close
    // alone.
    PendingSaves::AutoSaveFiles = true;
    EXPECT_TRUE(window.close());
    EXPECT_EQ(undo.text(), "Can't Undo");
    EXPECT_EQ(redo.text(), "Can't Redo");
    EXPECT_FALSE(undo.isEnabled());
    // No undo window open: nothing to undo or redo.
    EXPECT_FALSE(UndoTools::EditUndo());
    EXPECT_FALSE(UndoTools::EditRedo());
}

TEST_F(UndoWindowTest, OpeningAgainEmptiesTheHistoryAndAppliesTheLimit)
{
    window.control->userSets(1);
    PendingSaves::AutoSaveFiles = true;
    window.close();
    UndoTools::theUndoLimit = 2;
    window.show();
    // Counts the show in SetUp and the one just above.
    EXPECT_EQ(window.opens, 2);
    EXPECT_TRUE(window.uMgr()->actions().empty());
    for (int i = 1; i <= 4; ++i)
        window.control->userSets(i);
    // Four changes were recorded, but the limit set while the window was closed took effect on
    // opening and keeps the last two.
    EXPECT_EQ(window.uMgr()->actions().size(), 2u);
}

TEST_F(UndoWindowTest, ToolsReachEveryOpenUndoWindow)
{
    TestWindow second;
    second.show();
    window.control->userSets(1);
    second.control->userSets(1);

    // Moves the save point of both windows without dropping their actions, unlike ResetUndoWindows
    // further down, which empties the histories.
    UndoTools::ResetDirtyWindows();
    EXPECT_FALSE(window.uMgr()->HasChanged());
    EXPECT_FALSE(second.uMgr()->HasChanged());
    EXPECT_EQ(second.uMgr()->actions().size(), 1u);

    UndoTools::theUndoLimit = 1;
    UndoTools::SetLimit();
    EXPECT_EQ(second.uMgr()->undoLimit(), 1);
    EXPECT_EQ(window.uMgr()->undoLimit(), 1);
    EXPECT_EQ(second.uMgr()->actions().size(), 1u); // nothing trimmed until the next record

    UndoTools::ResetUndoWindows();
    EXPECT_TRUE(window.uMgr()->actions().empty());
    EXPECT_TRUE(second.uMgr()->actions().empty());

    second.control->userSets(2);
    QWidget plain;
    // A widget that is no undo window, or no widget at all, is accepted and leaves the histories
    // as they were.
    UndoTools::PopUndo(&plain);
    UndoTools::PopUndo(nullptr);
    EXPECT_EQ(second.uMgr()->actions().size(), 1u);
    UndoTools::PopUndo(&second);
    EXPECT_TRUE(second.uMgr()->actions().empty());
}

TEST_F(UndoWindowTest, UndoShowsTheControlsPageFirst)
{
    auto* tabs = new QTabWidget(&window);
    auto* page1 = new QWidget;
    auto* page2 = new QWidget;
    tabs->addTab(page1, QStringLiteral("One"));
    tabs->addTab(page2, QStringLiteral("Two"));
    // The control reports to the window's stack but sits on the second page, which the line after
    // next hides again.
    auto* onPage2 = new ValueControl(window, page2);
    onPage2->userSets(7);
    tabs->setCurrentIndex(0);
    // Starts at -1, which is no page, so an undo that never reached the control would fail the
    // check as well.
    int pageDuringUndo = -1;
    onPage2->onUndo = [&] { pageDuringUndo = tabs->currentIndex(); };
    window.EditUndoAction();
    EXPECT_EQ(pageDuringUndo, 1);
    EXPECT_EQ(onPage2->value, 0);
}

// Radio buttons placed directly on the window report to it.
class Radio : public QWidget, public UndoProvider, public WindowRadioButton {
public:
    Radio(UndoWindow& window)
        : QWidget(&window)
        , m_window(window)
    {
    }
    // userChecked is set just for the length of the call, which is how setSelected tells a click
    // from a selection made by the program.
    void click()
    {
        userChecked = true;
        setSelected(true);
        userChecked = false;
    }
    void setUserChecked(bool on) override { userChecked = on; }
    void setSelected(bool on) override
    {
        selected = on;
        if (on) {
            // Radio has no meta-object of its own, so findChildren<Radio*> would
            // hand back every child widget: ask each one what it is.
            for (QWidget* child : m_window.findChildren<QWidget*>()) {
                auto* other = dynamic_cast<Radio*>(child);
                // The others are cleared through the field and not through setSelected, so turning
                // one button on cannot set off events from the rest.
                if (other != nullptr && other != this)
                    other->selected = false;
            }
        }
        // Switching off is never reported. A user's click counts as one change, told by the button
        // that was switched on.
        if (on && userChecked)
            m_window.FireModifiedEvent(
                std::make_shared<UndoableAction>(this), QStringLiteral("Radio Button"));
    }
    // Left empty because the window undoes radio buttons itself, by selecting the remembered
    // button through setSelected.
    void Undo(const UndoableActionPtr&) override { }
    void FireModifiedEvent(const UndoableActionPtr&, const QString&) override { }
    void EndCurrentAction() override { }
    QString ClassName() const override { return QStringLiteral("Radio"); }

    bool userChecked = false;
    bool selected = false;

private:
    UndoWindow& m_window;
};

TEST_F(UndoWindowTest, RadioButtonsOnTheWindow)
{
    // The window is their parent, but these live on the stack. They are destroyed before the
    // fixture's window and leave its child list then, so it does not delete them a second time.
    Radio a(window);
    Radio b(window);
    // The window only announces a radio change through Modified. Without this handler nothing
    // would reach the history.
    QObject::connect(&window, &UndoWindow::Modified, &window,
        [&](const UndoableActionPtr& action) { window.uMgr()->MakeUndo2(action, QString(), 255); });
    a.click();
    b.click();
    b.click(); // the remembered button again: nothing reported
    ASSERT_EQ(window.uMgr()->actions().size(), 2u);
    EXPECT_EQ(window.uMgr()->actions()[1]->menuText, " Radio Button");

    window.EditUndoAction();
    EXPECT_TRUE(a.selected);
    EXPECT_FALSE(b.selected);
    window.EditRedoAction();
    EXPECT_TRUE(b.selected);
    // The first undo goes back from b to a, the second from a to the start, when no button was
    // selected.
    window.EditUndoAction();
    window.EditUndoAction();
    EXPECT_FALSE(a.selected);
    EXPECT_FALSE(b.selected);
    EXPECT_EQ(window.uMgr()->actions().size(), 2u);
}

} // namespace

namespace {

// The real prompt, answered as a user would: the window asks with a
// SavePrompt over it and acts on the button.
class PlainWindow : public UndoWindow {
public:
    PlainWindow() { control = new ValueControl(*this, this); }
    ValueControl* control;
};

TEST_F(UndoWindowTest, TheRealPromptAsksAndDontSaveUnwinds)
{
    PlainWindow plain;
    plain.show();
    plain.control->userSets(4);
    QString asked;
    // Queued before close(), which blocks in the prompt's event loop where this runs. If no prompt
    // came up, the text would stay empty and the check below would fail.
    QTimer::singleShot(0, &plain, [&] {
        auto* prompt = qobject_cast<SavePrompt*>(QApplication::activeModalWidget());
        if (prompt == nullptr) {
            ADD_FAILURE() << "no save prompt";
            return;
        }
        asked = prompt->promptLabel()->text();
        QTest::keyClick(prompt, Qt::Key_D, Qt::ControlModifier);
    });
    EXPECT_TRUE(plain.close());
    EXPECT_EQ(asked, "Do you want to save changes to this window before closing?");
    EXPECT_EQ(plain.control->value, 0);
    EXPECT_EQ(moodsWrites, 1);
}

// A stop request (a logout) leaves nobody to answer and cannot be called off:
// the window closes without asking, or with the question it found up closed
// unanswered (as the quit closes it, which would answer Cancel), its change
// kept for the quit to write.
TEST_F(UndoWindowTest, AStopRequestNeitherWaitsForTheQuestionNorCallsTheQuitOff)
{
    for (const bool questionUp : { false, true }) {
        SCOPED_TRACE(questionUp ? "the question up when the request comes" : "the request before the close");
        // Both rounds share the fixture, so the count starts afresh in each.
        quitsCancelled = 0;
        // In the first round the request is there before the close; in the second the timer sets
        // it while the question is up.
        Quitting::StopRequested = !questionUp;
        PlainWindow plain;
        plain.show();
        plain.control->userSets(4);
        bool asked = false;
        // In the first round close() shows no prompt, so no modal loop runs this. With the window
        // as its context, the pending call is dropped when the window is destroyed at the end of
        // the round.
        QTimer::singleShot(0, &plain, [&] {
            auto* prompt = qobject_cast<SavePrompt*>(QApplication::activeModalWidget());
            if (prompt == nullptr)
                return;
            asked = true;
            Quitting::StopRequested = true;
            prompt->close();
        });
        EXPECT_TRUE(plain.close());
        EXPECT_EQ(asked, questionUp);
        EXPECT_FALSE(plain.isVisible());
        EXPECT_EQ(quitsCancelled, 0);
        EXPECT_EQ(plain.control->value, 4);
        EXPECT_EQ(prefsWrites + moodsWrites, 0);
        // The fixture's TearDown does not reset this flag, so it has to be cleared here before
        // other tests run.
        Quitting::StopRequested = false;
    }
}

} // namespace
