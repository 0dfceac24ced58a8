#include "program_windows.h"

#include "app/shell/menu_bars.h"
#include "controls/drawn/button_canvas.h"
#include "controls/listbox/listbox_plus.h"
#include "controls/widgets/list_button.h"
#include "core/glimwaver_core.h"
#include "core/mood_editing.h"
#include "model/mood.h"
#include "platform/toolbar/selectable_toolbar_item.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/widgets/undo_window.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "visual/piano_keys.h"
#include "windows/editor/instrument_page.h"
#include "windows/editor/shared_page.h"
#include "windows/main_commands/main_window_commands.h"
#include "windows/quick/mini_control_window.h"
#include "windows/timers/time_of_day_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QLineEdit>
#include <QStackedWidget>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <ostream>
#include <vector>

namespace {

class FrontWindowEnablingTest : public ProgramWindowsFixture { };

// Whichever of the program's windows is in front, the commands on the
// program as a whole stay on while they can act: those the main window
// answers, with the main window open behind, and those of the picture
// windows, with the picture window open behind. What acts on the front
// window's own focus (the main lists' Edit items) does not follow.
TEST_F(FrontWindowEnablingTest, ApplicationWideCommandsStayOnWhicheverWindowIsInFront)
{
    pictureWindow();
    const struct Command {
        const char* item;
        bool enabled;
    } commands[] = {
        { "SceneAddScenes", true },
        { "TimersSceneTimer", true },
        { "TimersMoodTimer", true },
        { "TimersMoodPlayTime", true },
        { "MoodCreateaMood", true },
        { "MoodAddaTheme", true },
        { "WindowCustomizeToolbar", true },
        { "FileSaveSelectedMoods", true },
    };
    const auto check = [&](const char* front, QWidget* window) {
        SCOPED_TRACE(front);
        bringToFront(window);
        ASSERT_EQ(QApplication::activeWindow(), window);
        for (const Command& command : commands)
            EXPECT_EQ(item(command.item)->isEnabled(), command.enabled) << command.item;
        // The main window's own "+" follows its command.
        EXPECT_EQ(main->AddMoodButtonCanvas->isEnabled(), item("MoodCreateaMood")->isEnabled());
    };
    check("main window", main.get());
    check("picture window", pictureWindow());
    check("picture list", pictureList());
    check("piano keyboard", pianoKeyboard());
    check("volumes", volumesWindow());
    check("audio record", recordWindow());
    check("preferences", preferencesWindow());
    check("mood editor", moodEditor());
    check("chimes", chimesWindow());
    // The mood timer's sheet waits for its answer: it is looked at meanwhile.
    bringToFront(main.get());
    EXPECT_TRUE(whileSheetIsOpen([this] { choose("TimersMoodTimer"); },
        [&](QWidget* sheet) { check("mood timer sheet", sheet); }));
}

// The Edit items of the main window's lists act on the focused list: with
// another window in front they are that window's or nobody's.
TEST_F(FrontWindowEnablingTest, TheMainListsEditItemsStayWithTheMainWindow)
{
    main->MoodsListbox->setFocus();
    menus->dispatcher().refresh();
    ASSERT_TRUE(item("EditSelectAll")->isEnabled());
    bringToFront(pianoKeyboard());
    EXPECT_FALSE(item("EditSelectAll")->isEnabled());
    EXPECT_FALSE(item("EditCopyCustom")->isEnabled());
}

// A command chosen while a small window is in front reaches the window
// behind that answers it.
TEST_F(FrontWindowEnablingTest, ACommandFromBehindReachesItsWindow)
{
    const bool shown = main->commands().toolbar().isShown();
    bringToFront(pianoKeyboard());
    choose("WindowHideToolbar");
    EXPECT_EQ(main->commands().toolbar().isShown(), !shown);
    EXPECT_EQ(QApplication::activeWindow(), keyboard.get());
}

// The Edit items are the front window's: with the piano keyboard in front
// of the mood editor, "Clear All" and "⌫" show there and are undone and
// redone from there, though the editor behind has a history of its own.
TEST_F(FrontWindowEnablingTest, TheKeyboardsScaleButtonsUndoFromTheEditItemsBeforeTheEditor)
{
    auto* moods = static_cast<EditMoodsWindow*>(moodEditor());
    bringToFront(moods);
    moods->EditToolbarItem[1]->trigger();
    const int scale = int(Mood::ScaleName.indexOf(QStringLiteral("C Minor Pentatonic")));
    ASSERT_GE(scale, 0);
    ListboxPlus& scales = *moods->sharedPage->ScalesListbox;
    const QModelIndex row = scales.listModel()->index(scale, 1);
    scales.scrollTo(row);
    QTest::mouseClick(scales.viewport(), Qt::LeftButton, {}, scales.visualRect(row).center());
    MoodEditing& edit = program->core().editing();
    ASSERT_EQ(edit.highlightedScale(), scale);
    menus->dispatcher().refresh();
    ASSERT_EQ(item("EditUndo")->text(), QStringLiteral("Undo Scales Row Select"))
        << "the editor's own history";
    const int notes = edit.scaleNoteCount(scale);
    ASSERT_EQ(notes, 5);

    bringToFront(pianoKeyboard());
    QTest::mouseClick(keyboard->insertOnButton(), Qt::LeftButton);
    const struct Case {
        const char* what;
        UndoableButtonCanvas* button;
        int after;
    } cases[] = {
        { "Clear All", keyboard->clearAllButton(), 0 },
        { "Clear Last", keyboard->clearLastButton(), notes - 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::mouseClick(c.button, Qt::LeftButton);
        ASSERT_EQ(edit.scaleNoteCount(scale), c.after);
        menus->dispatcher().refresh();
        EXPECT_EQ(item("EditUndo")->text(), QStringLiteral("Undo %1 Button").arg(c.what));
        EXPECT_TRUE(item("EditUndo")->isEnabled());
        choose("EditUndo");
        EXPECT_EQ(edit.scaleNoteCount(scale), notes) << "the notes are back";
        EXPECT_EQ(item("EditRedo")->text(), QStringLiteral("Redo %1 Button").arg(c.what));
        choose("EditRedo");
        EXPECT_EQ(edit.scaleNoteCount(scale), c.after);
        choose("EditUndo");
        EXPECT_EQ(edit.scaleNoteCount(scale), notes);
    }
    EXPECT_EQ(edit.highlightedScale(), scale) << "the editor's row select was left alone";
}

// The picture timer needs a picture: without one its command and the picture
// window's Set Picture Timer button are off, with one both are on.
TEST_F(FrontWindowEnablingTest, SetPictureTimerNeedsAPicture)
{
    for (const int count : { 0, 2 }) {
        SCOPED_TRACE(count);
        Pictures::SceneCount = count;
        SceneWindow* window = pictureWindow();
        bringToFront(window);
        EXPECT_EQ(item("TimersSceneTimer")->isEnabled(), count > 0);
        EXPECT_EQ(window->SceneTimerSetButtonCanvas->isEnabled(), count > 0);
        bringToFront(main.get());
        EXPECT_EQ(window->SceneTimerSetButtonCanvas->isEnabled(), count > 0);
    }
}

// ---- The menu bar's shortcuts from every window ----------------------------------

// The program's windows with the mood editor's slot as well, so that its
// commands can open it.
class ShortcutsFromEveryWindowRig : public ProgramWindowsFixture {
public:
    // The windows a case brings to the front.
    using ProgramWindowsFixture::chimesWindow;
    using ProgramWindowsFixture::coloursWindow;
    using ProgramWindowsFixture::pianoKeyboard;
    using ProgramWindowsFixture::preferencesWindow;
    using ProgramWindowsFixture::recordWindow;
    using ProgramWindowsFixture::volumesWindow;
    QWidget* pictures() { return pictureWindow(); }
    QWidget* pictureNames() { return pictureList(); }
    QWidget* editorWindow() { return moodEditor(); }
    QWidget* mainWindow() { return main.get(); }
    QWidget* moodsList()
    {
        main->MoodsListbox->setFocus();
        return main.get();
    }
    QWidget* playSchedule()
    {
        choose("TimersMoodPlayTime");
        return timerWindows->scheduleWindow();
    }
    QWidget* miniController()
    {
        choose("Controlsminicontrols");
        return quick->miniController();
    }

    // What a case's command does, seen from the program. The overall level
    // starts at kLevel.
    static constexpr int kLevel = 50;
    bool paused() { return !program->core().player().playing(); }
    bool muted() { return program->core().player().muted(0); }
    bool quieter() { return program->core().player().level(0) < kLevel; }
    bool nextMood() { return program->core().moods().currentMood() != m_moodBefore; }
    bool volumesShown() { return shown(quick->volumesWindow()); }
    bool editorShown() { return shown(editor.get()); }
    bool keyboardShown() { return shown(keyboard.get()); }

protected:
    void SetUp() override
    {
        ProgramWindowsFixture::SetUp();
        WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::MoodEditor,
            { [this] { return static_cast<QWidget*>(editor.get()); }, [this] { moodEditor(); }, {} });
        WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Chimes,
            { [this] { return static_cast<QWidget*>(chimes.get()); }, [this] { chimesWindow(); },
                [this] { chimes->ShutDown(); } });
        WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Colors,
            { [this] { return static_cast<QWidget*>(colours.get()); }, [this] { coloursWindow(); }, {} });
        ListButton::setMenuRunner([this](QMenu&, const QPoint&, QAction*) -> QAction* {
            ++listsOpened;
            return nullptr;
        });
        // The recording's save dialog, answered here: cancelled.
        record->prepare = [this](RecordWindow& window) {
            window.saveDialog = [this](const Recording::SaveDialog&) -> std::optional<QString> {
                ++dialogsOpened;
                return std::nullopt;
            };
        };
        program->core().player().setLevel(0, kLevel);
        m_moodBefore = program->core().moods().currentMood();
    }
    void TearDown() override
    {
        ListButton::setMenuRunner({});
        WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::MoodEditor, {});
        WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Chimes, {});
        WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Colors, {});
        ProgramWindowsFixture::TearDown();
    }

    static bool shown(const QWidget* window) { return window != nullptr && window->isVisible(); }

    int m_moodBefore = -1;
    // The pop-up lists and the file dialogs opened.
    int listsOpened = 0;
    int dialogsOpened = 0;
};

struct ShortcutCase {
    const char* front;
    QWidget* (ShortcutsFromEveryWindowRig::*open)();
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* item; // the command the keys are the shortcut of
    bool (ShortcutsFromEveryWindowRig::*ran)();
};

void PrintTo(const ShortcutCase& c, std::ostream* out)
{
    *out << c.front << " / " << c.item;
}

class ShortcutsFromEveryWindow : public ShortcutsFromEveryWindowRig,
                                 public ::testing::WithParamInterface<ShortcutCase> { };

// With any of the program's windows in front, a shortcut of the menu bar
// reaches its command as it does from the main window.
TEST_P(ShortcutsFromEveryWindow, TheKeysRunTheirCommand)
{
    const ShortcutCase& c = GetParam();
    QAction* action = item(c.item);
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->shortcut(), QKeySequence(QKeyCombination(c.modifiers, c.key)));
    ASSERT_FALSE((this->*c.ran)()) << "before the keys";

    QWidget* front = (this->*c.open)();
    bringToFront(front);
    ASSERT_EQ(QApplication::activeWindow(), front);
    if (c.open == &ShortcutsFromEveryWindowRig::moodsList) {
        ASSERT_EQ(QApplication::focusWidget(), main->MoodsListbox);
    }
    // The keys go where the focus is as the window comes to the front.
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : front, c.key, c.modifiers);
    QApplication::processEvents();
    EXPECT_TRUE((this->*c.ran)());
}

using Rig = ShortcutsFromEveryWindowRig;
const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

const ShortcutCase kShortcutCases[] = {
    // The moods list has the focus: Space is not a list's.
    { "main window", &Rig::moodsList, Qt::Key_Space, kNone, "ControlsPause", &Rig::paused },
    { "Volumes & Tempo", &Rig::volumesWindow, Qt::Key_Space, kNone, "ControlsPause", &Rig::paused },
    { "Volumes & Tempo", &Rig::volumesWindow, Qt::Key_Down, kCtrlAlt, "ControlsMute", &Rig::muted },
    { "Piano Keyboard", &Rig::pianoKeyboard, Qt::Key_Space, kNone, "ControlsPause", &Rig::paused },
    { "Piano Keyboard", &Rig::pianoKeyboard, Qt::Key_8, kCtrl, "WindowVolumes", &Rig::volumesShown },
    // "Edit Mood (Info)..." takes the keys it shares with "Edit Mood...".
    { "Piano Keyboard", &Rig::pianoKeyboard, Qt::Key_I, kCtrl, "EditEditMood", &Rig::editorShown },
    { "picture window", &Rig::pictures, Qt::Key_Space, kNone, "ControlsPause", &Rig::paused },
    { "picture list", &Rig::pictureNames, Qt::Key_Right, kCtrl, "ControlsNextMood", &Rig::nextMood },
    { "chimes", &Rig::chimesWindow, Qt::Key_Up, kCtrlAlt, "ControlsVolumes", &Rig::volumesShown },
    { "note colours", &Rig::coloursWindow, Qt::Key_Down, kCtrl, "ControlsVolumeDown", &Rig::quieter },
    { "Audio Record", &Rig::recordWindow, Qt::Key_7, kCtrl, "WindowPianoKeyboard", &Rig::keyboardShown },
    { "Preferences", &Rig::preferencesWindow, Qt::Key_Space, kNone, "ControlsPause", &Rig::paused },
    { "mini controller", &Rig::miniController, Qt::Key_Down, kCtrlAlt, "ControlsMute", &Rig::muted },
};

INSTANTIATE_TEST_SUITE_P(Windows, ShortcutsFromEveryWindow, ::testing::ValuesIn(kShortcutCases));

// ---- A first Space as a window opens ----------------------------------------------

// Everything a person sees and hears of a window's controls: each one's
// name, value and whether it is checked, as a screen reader reads them.
QStringList shownControls(QWidget* window)
{
    QStringList shown;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(w);
        if (control == nullptr || !w->isVisible())
            continue;
        shown << control->text(QAccessible::Name) + QLatin1Char('=') + control->text(QAccessible::Value)
                + (control->state().checked ? QStringLiteral(" (checked)") : QString());
    }
    return shown;
}

struct FirstSpaceCase {
    const char* window;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // What the Space does: the music pauses (a window that takes the menu
    // bar's keys and opens where no control takes Space), the blank goes
    // into the text field the window is for, the pop-up list the window
    // opens on opens, or nothing changes at all (a sheet that opens on a
    // slider or a time field).
    enum class Then { Pauses, Types, OpensTheList, ChangesNothing } then;
};

void PrintTo(const FirstSpaceCase& c, std::ostream* out)
{
    *out << c.window;
}

class FirstSpace : public ShortcutsFromEveryWindowRig, public ::testing::WithParamInterface<FirstSpaceCase> { };

// The window is opened by its shortcut from the main window and Space is
// pressed at once, nothing else touched.
TEST_P(FirstSpace, DoesNoHarmAsTheWindowOpens)
{
    const FirstSpaceCase& c = GetParam();
    PlayerState& player = program->core().player();
    ASSERT_TRUE(player.playing());
    QWidget* from = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : main.get();
    using Then = FirstSpaceCase::Then;
    struct Seen {
        QWidget* window = nullptr;
        std::string before;
        std::string after;
        QString typed;
        QString focus;
    } seen;
    const auto pressSpace = [&](QWidget* window) {
        seen.window = window;
        seen.before = shownControls(window).join(QLatin1Char('\n')).toStdString();
        QWidget* focus = QApplication::focusWidget();
        seen.focus = focus != nullptr ? focus->objectName() + QLatin1Char(' ') + focus->metaObject()->className() : QString();
        QTest::keyClick(focus != nullptr ? focus : window, Qt::Key_Space);
        QApplication::processEvents();
        seen.after = shownControls(window).join(QLatin1Char('\n')).toStdString();
        if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            seen.typed = field->text();
        if (QWidget* list = QApplication::activePopupWidget()) {
            ++listsOpened;
            list->close();
        }
    };
    if (c.then == Then::Pauses) {
        QTest::keyClick(from, c.key, c.modifiers);
        ASSERT_TRUE(QTest::qWaitFor([this] {
            QWidget* front = QApplication::activeWindow();
            return front != nullptr && front != main.get();
        })) << "the shortcut opened a window in front";
        pressSpace(QApplication::activeWindow());
        EXPECT_FALSE(player.playing()) << "Space paused";
        EXPECT_EQ(dialogsOpened, 0);
        return;
    }
    ASSERT_TRUE(whileSheetIsOpen([&] { QTest::keyClick(from, c.key, c.modifiers); }, pressSpace))
        << "the shortcut opened its window";
    EXPECT_TRUE(player.playing());
    SCOPED_TRACE(seen.focus.toStdString());
    switch (c.then) {
    case Then::Types:
        EXPECT_EQ(seen.typed, QStringLiteral(" "));
        break;
    case Then::OpensTheList:
        EXPECT_EQ(listsOpened, 1);
        break;
    default:
        EXPECT_EQ(listsOpened, 0);
        EXPECT_EQ(seen.after, seen.before);
        break;
    }
}

using Then = FirstSpaceCase::Then;
const Qt::KeyboardModifiers kAlt = Qt::AltModifier;

const FirstSpaceCase kFirstSpaceCases[] = {
    { "mood editor", Qt::Key_I, kCtrl, Then::Pauses },
    { "picture window", Qt::Key_B, kCtrl, Then::Pauses },
    { "picture list", Qt::Key_B, kAlt, Then::Pauses },
    { "chimes", Qt::Key_4, kCtrl, Then::Pauses },
    { "note colours", Qt::Key_5, kCtrl, Then::Pauses },
    { "Audio Record", Qt::Key_6, kCtrl, Then::Pauses },
    { "Piano Keyboard", Qt::Key_7, kCtrl, Then::Pauses },
    { "Volumes & Tempo", Qt::Key_8, kCtrl, Then::Pauses },
    { "mini controller", Qt::Key_9, kCtrl, Then::Pauses },
    { "Preferences", Qt::Key_Comma, kCtrl, Then::Pauses },
    { "Create a Mood", Qt::Key_Plus, kCtrlAlt, Then::Types },
    { "Mood Timer", Qt::Key_J, kCtrl, Then::ChangesNothing },
    // Its mood pop-up has the focus as it opens.
    { "Mood Play Time", Qt::Key_U, kCtrl, Then::OpensTheList },
};

INSTANTIATE_TEST_SUITE_P(Windows, FirstSpace, ::testing::ValuesIn(kFirstSpaceCases));

// ---- The mood editor's first focus -------------------------------------------------

class EditorFirstFocus : public ShortcutsFromEveryWindowRig { };

// Opened by its shortcut from the main window, the mood editor comes to the
// front with the focus on a control that Tab comes back to on its way round
// the window, heard as a control, not as text.
TEST_F(EditorFirstFocus, IsAControlTabComesBackTo)
{
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : main.get(),
        Qt::Key_I, Qt::ControlModifier);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == editor.get(); }));
    QWidget* first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->window(), editor.get());
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(first);
    ASSERT_NE(heard, nullptr);
    const std::string name = heard->text(QAccessible::Name).toStdString();
    EXPECT_NE(heard->role(), QAccessible::StaticText) << name;
    bool back = false;
    for (int i = 0; i < 200 && !back; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        back = QApplication::focusWidget() == first;
    }
    EXPECT_TRUE(back) << name << ": Tab never came back to it";
}

class ShortcutsAndTheFrontWindow : public ShortcutsFromEveryWindowRig { };

// A key that is the focused control's own stays with it: a text field types
// its blank and takes its Backspace back, the piano plays its letters.
TEST_F(ShortcutsAndTheFrontWindow, TheFocusedControlKeepsItsOwnKeys)
{
    PlayerState& player = program->core().player();
    SceneListWindow* list = pictureList();
    bringToFront(list);
    ListboxPlus& rows = *list->ScenesListbox;
    rows.setListIndex(0);
    rows.CellCol = 2;
    rows.EditCell();
    QLineEdit* field = rows.ActiveCell();
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("ab"));
    field->setCursorPosition(2);
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_EQ(field->text(), QStringLiteral("ab "));
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    EXPECT_TRUE(player.playing());
    EXPECT_EQ(program->scenes().sceneCount(), 2);

    QWidget* piano = pianoKeyboard();
    bringToFront(piano);
    const int c = PianoKeys::keyCode(QLatin1Char('c'));
    QTest::keyPress(piano, 'c');
    EXPECT_TRUE(keyboard->notes().holdsCode(c));
    QTest::keyRelease(piano, 'c');
    EXPECT_FALSE(keyboard->notes().holdsCode(c));
    // With Shift too: an octave higher, still the piano's.
    QTest::keyPress(piano, 'Z', Qt::ShiftModifier);
    EXPECT_TRUE(keyboard->notes().holdsCode(PianoKeys::keyCode(QLatin1Char('z'))));
    QTest::keyRelease(piano, 'Z', Qt::ShiftModifier);
    EXPECT_TRUE(player.playing());
}

// Space on a focused button, check box or radio button, Qt's or drawn, is
// that control's: it presses or toggles it, as a click does, and the music
// plays on.
struct SpaceCase {
    const char* control;
    QWidget* (ShortcutsFromEveryWindowRig::*open)();
    QWidget* (*find)(QWidget* window);
};

void PrintTo(const SpaceCase& c, std::ostream* out)
{
    *out << c.control;
}

class SpaceOnAFocusedControl : public ShortcutsFromEveryWindowRig,
                               public ::testing::WithParamInterface<SpaceCase> { };

TEST_P(SpaceOnAFocusedControl, PressesTheControlAndLeavesThePlayAlone)
{
    const SpaceCase& c = GetParam();
    QWidget* window = (this->*c.open)();
    bringToFront(window);
    QWidget* control = c.find(window);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible() && control->isEnabled());
    control->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), control);
    // What a click on the control gives.
    auto* button = qobject_cast<QAbstractButton*>(control);
    const bool checked = button != nullptr && button->isChecked();
    const std::unique_ptr<QSignalSpy> clicks = button != nullptr
        ? std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked)
        : std::make_unique<QSignalSpy>(qobject_cast<ButtonCanvas*>(control), &ButtonCanvas::Action);
    ASSERT_TRUE(clicks->isValid());

    QTest::keyClick(control, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(clicks->count(), 1);
    if (button != nullptr && button->isCheckable()) {
        // A radio button is chosen; a check box changes.
        EXPECT_EQ(button->isChecked(), qobject_cast<QRadioButton*>(button) != nullptr || !checked);
    }
    EXPECT_TRUE(program->core().player().playing());
}

QWidget* prefsCheck(QWidget* window)
{
    return static_cast<PrefsWindow*>(window)->versionCheck;
}
QWidget* listCheck(QWidget* window)
{
    return static_cast<SceneListWindow*>(window)->CloseOptionCheckbox;
}
QWidget* listDone(QWidget* window)
{
    return static_cast<SceneListWindow*>(window)->CloseSceneListButton;
}
QWidget* recordMethod(QWidget* window)
{
    // The method not chosen yet, so that the press changes it.
    auto* record = static_cast<RecordWindow*>(window);
    return record->methodButton(0)->isChecked() ? record->methodButton(1) : record->methodButton(0);
}
QWidget* recordTimer(QWidget* window)
{
    return static_cast<RecordWindow*>(window)->timerCheck();
}
QWidget* volumesChangeAll(QWidget* window)
{
    return static_cast<VolsWindow*>(window)->ChangeAllButton;
}
QWidget* volumesMute(QWidget* window)
{
    return static_cast<VolsWindow*>(window)->VolumeMuteButton.at(1);
}
QWidget* mainVolumesButton(QWidget* window)
{
    return static_cast<GlimWaver*>(window)->VolsButton;
}
QWidget* miniNext(QWidget* window)
{
    return static_cast<miniControlWindow*>(window)->ForwardMoodButtonCanvas;
}

const SpaceCase kSpaceCases[] = {
    { "Preferences' update check box", &Rig::preferencesWindow, &prefsCheck },
    { "picture list's close option", &Rig::pictureNames, &listCheck },
    { "picture list's Done button", &Rig::pictureNames, &listDone },
    { "Audio Record's method", &Rig::recordWindow, &recordMethod },
    { "Audio Record's timer box", &Rig::recordWindow, &recordTimer },
    { "Volumes & Tempo's Change All Moods", &Rig::volumesWindow, &volumesChangeAll },
    { "Volumes & Tempo's instruments' mute", &Rig::volumesWindow, &volumesMute },
    { "the main window's Vol&Tempo button", &Rig::mainWindow, &mainVolumesButton },
    { "the mini controller's next mood", &Rig::miniController, &miniNext },
};

INSTANTIATE_TEST_SUITE_P(Windows, SpaceOnAFocusedControl, ::testing::ValuesIn(kSpaceCases));

// Every menu of both bars, opened by a click on its title, holds the same
// items at every opening, whatever was chosen from it in between: the
// windows' shortcuts never take the items out of a menu.
TEST_F(ShortcutsAndTheFrontWindow, EveryMenuKeepsItsItemsFromOneOpeningToTheNext)
{
    // One item of each menu to choose between the two openings.
    const std::map<QString, QString> chosen {
        { "FileMenu", "FileShowCurrentMood" },
        { "EditMenu", "EditEditMood" },
        { "OptionsMenu", "ControlsShuffle" },
        { "TimersMenu", "TimersMoodTimerOn" },
        { "MoodMenu", "MoodUnsortColumns" },
        { "SceneMenu", "PicturesNextPicture" },
        { "WindowMenu", "WindowLiveResize" },
        { "HelpMenu", "HelpHelpTags" },
    };
    const auto opened = [this](QWidget* window, QMenuBar* bar, QMenu* menu) {
        bringToFront(window);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        QApplication::processEvents();
        return menu->isVisible();
    };
    const auto items = [](const QMenu* menu) {
        QStringList names;
        for (const QAction* action : menu->actions())
            names << action->objectName();
        return names;
    };
    moodEditor();
    const std::pair<QWidget*, QMenuBar*> bars[] = { { main.get(), main->menuBar() },
        { editor.get(), editor->menuBar() } };
    for (const auto& [window, bar] : bars) {
        for (const MenuBars::Menu& table : MenuBars::MainBar()) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(window->windowTitle(), QLatin1String(table.caption)).toStdString());
            QStringList expected;
            for (const MenuBars::Item& it : table.items)
                expected << QLatin1String(it.name);
            QMenu* menu = bar->findChild<QMenu*>(QLatin1String(table.name));
            ASSERT_NE(menu, nullptr);

            ASSERT_TRUE(opened(window, bar, menu));
            EXPECT_EQ(items(menu), expected);
            QAction* pick = item(chosen.at(QLatin1String(table.name)).toLatin1().constData());
            ASSERT_TRUE(pick->isEnabled()) << pick->objectName().toStdString();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(pick).center());
            QApplication::processEvents();
            ASSERT_FALSE(menu->isVisible());

            ASSERT_TRUE(opened(window, bar, menu));
            EXPECT_EQ(items(menu), expected);
            QTest::keyClick(menu, Qt::Key_Escape);
            QApplication::processEvents();
        }
    }
}

// What the front window does not answer stays off: with Volumes & Tempo in
// front, Select All and Delete are not the main window's lists'.
TEST_F(ShortcutsAndTheFrontWindow, CommandsTheFrontWindowDoesNotOfferDoNotRun)
{
    MoodStore& moods = program->core().moods();
    main->MoodsListbox->setFocus();
    main->MoodsListbox->setListIndex(0);
    menus->dispatcher().refresh();
    ASSERT_TRUE(item("EditSelectAll")->isEnabled());
    const std::vector<int> selected = main->selectedMoodRows();
    const int count = moods.count();
    QWidget* volumes = volumesWindow();
    bringToFront(volumes);
    QTest::keyClick(volumes, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(volumes, Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(main->selectedMoodRows(), selected);
    EXPECT_EQ(moods.count(), count);
}

// Ctrl+Z in Volumes & Tempo takes back the window's own last change.
TEST_F(ShortcutsAndTheFrontWindow, UndoKeysUndoTheFrontWindowsChange)
{
    volumesWindow();
    VolsWindow* volumes = quick->volumesWindow();
    bringToFront(volumes);
    PlayerState& player = program->core().player();
    const bool all = player.volumesChangeAll();
    QTest::mouseClick(volumes->ChangeAllButton, Qt::LeftButton);
    ASSERT_NE(player.volumesChangeAll(), all);
    QTest::keyClick(volumes, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(player.volumesChangeAll(), all);
    QTest::keyClick(volumes, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(player.volumesChangeAll(), all);
}

// A sheet waits for its answer over the window it blocks: the keys of the
// menu bar run nothing from it, neither the program's commands nor those of
// the window behind.
TEST_F(ShortcutsAndTheFrontWindow, ASheetInFrontRunsNoShortcuts)
{
    PlayerState& player = program->core().player();
    const bool toolbar = main->commands().toolbar().isShown();
    ASSERT_TRUE(item("WindowHideToolbar")->isEnabled());
    EXPECT_TRUE(whileSheetIsOpen([this] { choose("TimersMoodTimer"); },
        [&](QWidget* sheet) {
            QTest::keyClick(sheet, Qt::Key_Space);
            QTest::keyClick(sheet, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
            QApplication::processEvents();
        }));
    EXPECT_TRUE(player.playing());
    EXPECT_EQ(main->commands().toolbar().isShown(), toolbar);
}

// ---- Edit > Undo and Redo in every window with a history -------------------------

struct UndoCase {
    const char* window;
    QWidget* (ShortcutsFromEveryWindowRig::*open)();
    // A sheet over the window it blocks: the menu bar is out of reach, its
    // keys are the way.
    bool keysOnly;
    // The first (0) or the second (1) of two changes by the user.
    void (*change)(QWidget* window, int which);
    // What the window shows of both changes.
    QString (*shows)(QWidget* window);
};

void PrintTo(const UndoCase& c, std::ostream* out)
{
    *out << c.window;
}

class UndoInEveryWindow : public ShortcutsFromEveryWindowRig, public ::testing::WithParamInterface<UndoCase> {
protected:
    // One Undo or Redo as the user gives it: chosen from the Edit menu, or
    // by its keys in the front window.
    void undoOrRedo(const char* name, bool byKeys)
    {
        if (!byKeys) {
            choose(name);
            return;
        }
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                                 : QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        const bool redo = QLatin1String(name) == QLatin1String("EditRedo");
        QTest::keyClick(
            target, Qt::Key_Z, redo ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        QApplication::processEvents();
    }
};

// After two changes in a window, one Undo takes back the second change only
// and the Edit menu then offers to undo the first; one Redo makes the
// second again. So from the menu and by the keys, in whichever window is in
// front.
TEST_P(UndoInEveryWindow, OneUndoTakesBackTheLastChangeOnly)
{
    const UndoCase& c = GetParam();
    QWidget* window = (this->*c.open)();
    ASSERT_NE(qobject_cast<UndoWindow*>(window), nullptr);
    bringToFront(window);
    ASSERT_EQ(QApplication::activeWindow(), window);
    const std::string before = c.shows(window).toStdString();
    c.change(window, 0);
    const std::string first = c.shows(window).toStdString();
    const QString undoFirst = item("EditUndo")->text();
    c.change(window, 1);
    const std::string second = c.shows(window).toStdString();
    const QString undoSecond = item("EditUndo")->text();
    ASSERT_NE(before, first);
    ASSERT_NE(first, second);
    ASSERT_TRUE(undoFirst.startsWith(QLatin1String("Undo "))) << undoFirst.toStdString();
    ASSERT_TRUE(undoSecond.startsWith(QLatin1String("Undo "))) << undoSecond.toStdString();
    const QString redoSecond = QStringLiteral("Redo") + undoSecond.mid(4);

    for (const bool byKeys : { false, true }) {
        if (c.keysOnly && !byKeys)
            continue;
        SCOPED_TRACE(byKeys ? "keys" : "menu");
        undoOrRedo("EditUndo", byKeys);
        EXPECT_EQ(c.shows(window).toStdString(), first);
        EXPECT_EQ(item("EditUndo")->text().toStdString(), undoFirst.toStdString());
        EXPECT_EQ(item("EditRedo")->text().toStdString(), redoSecond.toStdString());
        undoOrRedo("EditRedo", byKeys);
        EXPECT_EQ(c.shows(window).toStdString(), second);
        EXPECT_EQ(item("EditUndo")->text().toStdString(), undoSecond.toStdString());
        EXPECT_EQ(item("EditRedo")->text().toStdString(), "Can't Redo");
    }
}

void clickForUndo(QWidget* control, double across = 0.5)
{
    QTest::mouseClick(
        control, Qt::LeftButton, {}, QPoint(int(control->width() * across), control->height() / 2));
    QApplication::processEvents();
}

QString buttonsPressed(const ButtonCanvas* a, const ButtonCanvas* b)
{
    return QStringLiteral("%1 %2").arg(a->Value()).arg(b->Value());
}

QString buttonsChecked(const QAbstractButton* a, const QAbstractButton* b)
{
    return QStringLiteral("%1 %2").arg(a->isChecked()).arg(b->isChecked());
}

const UndoCase kUndoCases[] = {
    { "mood editor", &Rig::editorWindow, false,
        [](QWidget* w, int which) {
            clickForUndo(
                static_cast<EditMoodsWindow*>(w)->instrumentPage->InstMuteButton[size_t(which) + 1], 0.1);
        },
        [](QWidget* w) {
            const InstrumentPage* page = static_cast<EditMoodsWindow*>(w)->instrumentPage;
            return buttonsPressed(page->InstMuteButton[1], page->InstMuteButton[2]);
        } },
    { "main window", &Rig::mainWindow, false,
        [](QWidget* w, int which) {
            auto* main = static_cast<GlimWaver*>(w);
            if (which == 0)
                clickForUndo(main->VolumeSuperSlider, 0.2);
            else
                clickForUndo(main->VolumeMuteButton);
        },
        [](QWidget* w) {
            auto* main = static_cast<GlimWaver*>(w);
            return QStringLiteral("%1 %2")
                .arg(main->VolumeMuteButton->Value())
                .arg(main->VolumeSuperSlider->accessibleValue());
        } },
    { "Volumes & Tempo", &Rig::volumesWindow, false,
        [](QWidget* w, int which) {
            auto* volumes = static_cast<VolsWindow*>(w);
            clickForUndo(
                which == 0 ? static_cast<QWidget*>(volumes->ChangeAllButton) : volumes->VolumeMuteButton[1]);
        },
        [](QWidget* w) {
            auto* volumes = static_cast<VolsWindow*>(w);
            return buttonsPressed(volumes->ChangeAllButton, volumes->VolumeMuteButton[1]);
        } },
    { "Preferences", &Rig::preferencesWindow, false,
        [](QWidget* w, int which) {
            auto* prefs = static_cast<PrefsWindow*>(w);
            QWidget* box = which == 0 ? static_cast<QWidget*>(prefs->AskCheck) : prefs->LiveResizeCheck;
            for (QWidget* p = box->parentWidget(); p != nullptr; p = p->parentWidget()) {
                if (p->parentWidget() == prefs->PagePanel1)
                    prefs->PagePanel1->setCurrentWidget(p);
            }
            clickForUndo(box, 0.1);
        },
        [](QWidget* w) {
            auto* prefs = static_cast<PrefsWindow*>(w);
            return buttonsChecked(prefs->AskCheck, prefs->LiveResizeCheck);
        } },
    { "Piano Keyboard", &Rig::pianoKeyboard, false,
        [](QWidget* w, int which) {
            auto* piano = static_cast<PianoKeyboardWindow*>(w);
            clickForUndo(which == 0 ? piano->allInstrumentsButton() : piano->moodInstrumentsButton(), 0.1);
        },
        [](QWidget* w) {
            auto* piano = static_cast<PianoKeyboardWindow*>(w);
            return buttonsChecked(piano->allInstrumentsButton(), piano->moodInstrumentsButton());
        } },
    { "picture list", &Rig::pictureNames, false,
        [](QWidget* w, int) { clickForUndo(static_cast<SceneListWindow*>(w)->CloseOptionCheckbox, 0.1); },
        [](QWidget* w) {
            return QString::number(static_cast<SceneListWindow*>(w)->CloseOptionCheckbox->isChecked());
        } },
    { "play schedule", &Rig::playSchedule, true,
        [](QWidget* w, int which) {
            auto* schedule = static_cast<TimeOfDayWindow*>(w);
            clickForUndo(schedule->minMoodPlayTimeSlider, which == 0 ? 0.3 : 0.7);
        },
        [](QWidget* w) {
            return static_cast<TimeOfDayWindow*>(w)->minMoodPlayTimeSlider->accessibleValue();
        } },
};

INSTANTIATE_TEST_SUITE_P(Windows, UndoInEveryWindow, ::testing::ValuesIn(kUndoCases));

} // namespace
