/*
 * Drives a MainWindowToolbar in a bare QMainWindow and checks its arrangement, customisation
 * dialog, click matching and enabling. A Start sets the toolbar up and records the keys of
 * commands that ran in `ran` and the refusals in `beeps`; tests press a button by handing an
 * identifier to ChangeToolbarItem and then compare the two. The saved arrangement file and the
 * window slots outlive a single test, so the fixture clears them. The last three tests install the
 * program's own commands instead and watch widgets placed in the window slots.
 */
#include "core/glimwaver_core.h"
#include "core/sound_settings.h"
#include "platform/toolbar/hi_toolbar_module.h"
#include "platform/toolbar/toolbar_arrangement.h"
#include "platform/toolbar/toolbar_customize_dialog.h"
#include "platform/window_toggles.h"
#include "services/globals.h"
#include "windows/main_commands/main_toolbar.h"
#include "windows/main_commands/main_toolbar_commands.h"

#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const QString kPrefix = QStringLiteral("com.qnwd.glimwaver.toolbar.");
const QString kSeparator = QStringLiteral("com.apple.hitoolbox.toolbar.separator");
const QString kSpace = QStringLiteral("com.apple.hitoolbox.toolbar.space");
const QString kFlexible = QStringLiteral("com.apple.hitoolbox.toolbar.flexiblespace");

// The eleven buttons as the user sees them, in the order they are offered.
const struct {
    // Both the last field of the identifier and the name given to setCommand. It must be lower
    // case, because the clicked identifier is lowered before the lookup: "SLEEPWAKE" runs
    // "sleepwake".
    const char* key;
    // Written with a single ampersand, as the dialog lists it; the tool button needs "Vol&&Tempo"
    // to show the same text.
    const char* label;
    const char* help;
} kButtons[] = {
    { "sleepwake", "Sleep/Wake", "Set sleep and wake timers" },
    { "tod", "Play Times", "Schedule Moods to play at various times of the day" },
    { "edit", "Edit", "Get information about and edit the highlighted Mood" },
    { "record", "Record", "Open/close the Audio Record window" },
    { "scene", "Pictures", "Open/close the Picture window" },
    { "chimes", "Chimes", "Open/close the Chimes window" },
    { "colors", "Colors", "Open/close the color bars window" },
    { "delete", "Delete", "Delete the highlighted Mood(s) or Theme(s)" },
    { "mixer", "Vol&Tempo", "Open/close the Volumes & Tempo window" },
    { "prefs", "Prefs", "Open/close the Preferences window" },
    { "help", "Help", "Help Table of Contents" },
};

class MainToolbarTest : public ::testing::Test {
protected:
    // An arrangement saved by an earlier run would otherwise replace the default one that a fresh
    // Start is expected to show.
    void SetUp() override { QFile::remove(arrangementFile()); }
    void TearDown() override
    {
        QFile::remove(arrangementFile());
        // Slots are filled with lambdas that refer to a test's local widgets. Emptying them here
        // also covers a test that left early at a failed ASSERT, so the next one does not call
        // into a dead widget.
        for (auto which : { WindowToggles::ProgramWindow::Preferences, WindowToggles::ProgramWindow::PictureWindow,
                 WindowToggles::ProgramWindow::Chimes, WindowToggles::ProgramWindow::Colors })
            WindowToggles::setWindowSlot(which, {});
    }
    static QString arrangementFile() { return ToolbarArrangement::FilePath(QStringLiteral("com.qnwd.glimwaver")); }

    // A main window with its toolbar, as the program starts it.
    struct Start {
        // Declared before the toolbar, so it is destroyed after it. The destructor's Destroy call
        // runs earlier still, while the window and the members that the callbacks write to still
        // exist.
        QMainWindow window;
        MainWindowToolbar toolbar;
        QStringList ran;
        int beeps = 0;
        explicit Start(bool everyCommand = true)
        {
            toolbar.setBeep([this] { ++beeps; });
            // Commands are registered before setUp, so the items are enabled without a
            // refreshEnabled call. The empty second function sets no condition on availability.
            if (everyCommand) {
                for (const auto& button : kButtons) {
                    const QString key = QString::fromLatin1(button.key);
                    toolbar.setCommand(key, { [this, key] { ran << key; }, {} });
                }
            }
            window.resize(700, 300);
            // ASSERT macros return from the function and so cannot be used in a constructor; a
            // failed setUp is reported and the test goes on.
            EXPECT_TRUE(toolbar.setUp(&window));
        }
        ~Start() { toolbar.Destroy(); }
    };
};

TEST_F(MainToolbarTest, AFreshStartShowsColorsAndChimesThenPrefsAndHelpBetweenFlexibleSpaces)
{
    Start start;
    EXPECT_EQ(start.toolbar.Arrangement(),
        QStringList({ kFlexible, kPrefix + "colors", kPrefix + "chimes", kSpace, kPrefix + "prefs", kPrefix + "help",
            kFlexible }));
    QStringList captions;
    for (const HIToolbarItem& item : start.toolbar.Items()) {
        captions << item.Caption();
        EXPECT_TRUE(item.Enabled()) << item.Identifier().toStdString();
    }
    // The spacers show no text.
    EXPECT_EQ(captions, QStringList({ "", "Colors", "Chimes", "", "Prefs", "Help", "" }));
}

TEST_F(MainToolbarTest, TheCustomisationDialogOffersTheElevenButtonsAndTheSpacers)
{
    Start start;
    start.window.show();
    start.toolbar.ShowCustomizationSheet();
    ToolbarCustomizeDialog* sheet = start.toolbar.CustomizationSheet();
    ASSERT_NE(sheet, nullptr);
    QListWidget* available = sheet->availableList();
    QStringList expected;
    for (const auto& button : kButtons)
        expected << button.label;
    expected << "Separator" << "Space" << "Flexible Space" << "Customize";
    ASSERT_EQ(available->count(), expected.size());
    for (int i = 0; i < available->count(); ++i) {
        EXPECT_EQ(available->item(i)->text(), expected.at(i)) << i;
        if (i < int(std::size(kButtons))) {
            EXPECT_EQ(available->item(i)->toolTip(), QString::fromLatin1(kButtons[i].help)) << i;
            EXPECT_FALSE(available->item(i)->icon().isNull()) << i;
        }
    }
    sheet->reject();
}

TEST_F(MainToolbarTest, TheArrangementMadeInTheDialogComesBackAfterARestart)
{
    const QStringList mine = { kPrefix + "sleepwake", kSeparator, kPrefix + "delete", kFlexible, kPrefix + "mixer" };
    {
        // This toolbar is gone before `second` is built, so the arrangement can reach the second
        // one only through what was saved.
        Start first;
        first.window.show();
        first.toolbar.ShowCustomizationSheet();
        ToolbarCustomizeDialog* sheet = first.toolbar.CustomizationSheet();
        ASSERT_NE(sheet, nullptr);
        sheet->toolbarList()->clear();
        for (const QString& id : mine) {
            // Keeps the last row current so that the next item lands after it. On the emptied list
            // this is row -1, which means no selection.
            sheet->toolbarList()->setCurrentRow(sheet->toolbarList()->count() - 1);
            // The dialog lists its items in the order of registeredIdentifiers, so an index there
            // is also a row here.
            sheet->availableList()->setCurrentRow(MainWindowToolbar::registeredIdentifiers().indexOf(id));
            sheet->addChosen();
        }
        ASSERT_EQ(sheet->arrangement(), mine);
        sheet->accept();
        EXPECT_EQ(first.toolbar.Arrangement(), mine);
    }
    Start second;
    EXPECT_EQ(second.toolbar.Arrangement(), mine);
}

TEST_F(MainToolbarTest, TheVolumesButtonShowsItsAmpersand)
{
    Start start;
    start.toolbar.AppendItem(kPrefix + "mixer");
    const auto mixer = start.toolbar.Item(kPrefix + "mixer");
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->Caption(), "Vol&Tempo");
    auto* button = qobject_cast<QToolButton*>(start.toolbar.Handle()->widgetForAction(mixer->Handle()));
    ASSERT_NE(button, nullptr);
    // A button's single "&" marks its shortcut letter; a doubled one shows.
    EXPECT_EQ(button->text(), "Vol&&Tempo");
}

TEST_F(MainToolbarTest, AClickIsMatchedByTheLastFieldOfTheIdentifierInLowerCase)
{
    // Just the text after the last dot counts, and what precedes it is not compared:
    // "org.example.other.Prefs" gives "prefs", and "tod" without a dot is its own last field.
    // "help.more" gives "more", which names no command, so it beeps even though "help" is in it.
    const struct {
        QString identifier;
        const char* runs; // nullptr: a beep
    } cases[] = {
        { kPrefix + "sleepwake", "sleepwake" },
        { kPrefix + "SLEEPWAKE", "sleepwake" },
        { "org.example.other.Prefs", "prefs" },
        { "tod", "tod" },
        { kPrefix + "mixer", "mixer" },
        { kPrefix + "help", "help" },
        { kPrefix + "bogus", nullptr },
        { kPrefix + "help.more", nullptr },
        { kSeparator, nullptr },
        { "", nullptr },
    };
    Start start;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier.toStdString());
        start.ran.clear();
        const int beeps = start.beeps;
        start.toolbar.ChangeToolbarItem(c.identifier);
        if (c.runs == nullptr) {
            EXPECT_TRUE(start.ran.isEmpty());
            EXPECT_EQ(start.beeps, beeps + 1);
        } else {
            EXPECT_EQ(start.ran, QStringList { c.runs });
            EXPECT_EQ(start.beeps, beeps);
        }
    }
}

TEST_F(MainToolbarTest, ARealClickOnAButtonDoesItsWork)
{
    Start start;
    start.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&start.window));
    const auto help = start.toolbar.Item(kPrefix + "help");
    ASSERT_NE(help, nullptr);
    // Goes through the item's QAction, as a click on its tool button does, and not straight to
    // ChangeToolbarItem. QAction::trigger does nothing on a disabled action, so this also needs
    // the item to be enabled.
    help->Handle()->trigger();
    EXPECT_EQ(start.ran, QStringList { "help" });
}

TEST_F(MainToolbarTest, AButtonWhoseWorkIsNotThereIsDisabledAndBeeps)
{
    Start start(false);
    bool available = false;
    // The second function is asked whether the work can be done now. It reads `available` by
    // reference, so the test can change the answer later.
    start.toolbar.setCommand("colors", { [&] { start.ran << "colors"; }, [&] { return available; } });
    start.toolbar.refreshEnabled();
    EXPECT_FALSE(start.toolbar.Item(kPrefix + "colors")->Enabled());
    // Chimes has no command at all, and is disabled just like colors, whose command says it is
    // unavailable.
    EXPECT_FALSE(start.toolbar.Item(kPrefix + "chimes")->Enabled());
    EXPECT_TRUE(start.toolbar.Item(kSpace)->Enabled());

    // These calls bypass the disabled actions, so ChangeToolbarItem has to make its own check: two
    // presses, two beeps, nothing run.
    start.toolbar.ChangeToolbarItem(kPrefix + "colors");
    start.toolbar.ChangeToolbarItem(kPrefix + "chimes");
    EXPECT_EQ(start.beeps, 2);
    EXPECT_TRUE(start.ran.isEmpty());

    available = true;
    start.toolbar.refreshEnabled();
    EXPECT_TRUE(start.toolbar.Item(kPrefix + "colors")->Enabled());
    start.toolbar.ChangeToolbarItem(kPrefix + "colors");
    EXPECT_EQ(start.ran, QStringList { "colors" });
}

TEST_F(MainToolbarTest, AnIdentifierTheProgramDoesNotKnowGivesNoButton)
{
    Start start;
    const int before = int(start.toolbar.Items().size());
    EXPECT_EQ(start.toolbar.MakeItem(kPrefix + "bogus"), nullptr);
    start.toolbar.AppendItem(kPrefix + "bogus");
    EXPECT_EQ(int(start.toolbar.Items().size()), before);
}

TEST_F(MainToolbarTest, PrefsOpensThePreferencesWindowThenClosesIt)
{
    QWidget prefs;
    // The slot's first function gives the window and the second shows it. The third stays empty,
    // and the second press still hides the window.
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Preferences, { [&] { return &prefs; }, [&] { prefs.show(); }, {} });
    Start start(false);
    MainToolbarCommands::installProgramCommands(start.toolbar);
    // setUp ran before these commands existed, so the enabled states have to be worked out again.
    start.toolbar.refreshEnabled();
    EXPECT_TRUE(start.toolbar.Item(kPrefix + "prefs")->Enabled());

    start.toolbar.ChangeToolbarItem(kPrefix + "prefs");
    EXPECT_TRUE(prefs.isVisible());
    start.toolbar.ChangeToolbarItem(kPrefix + "prefs");
    EXPECT_FALSE(prefs.isVisible());
    EXPECT_EQ(start.beeps, 0);

    // Without its window in this build the button cannot be used.
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Preferences, {});
    start.toolbar.refreshEnabled();
    EXPECT_FALSE(start.toolbar.Item(kPrefix + "prefs")->Enabled());
    start.toolbar.ChangeToolbarItem(kPrefix + "prefs");
    EXPECT_EQ(start.beeps, 1);
}

TEST_F(MainToolbarTest, ChimesAndColorsSwitchTheirWindowOnAndOffThroughTheCore)
{
    GlimWaverCore core;
    SoundSettings& sound = core.soundSettings();
    const struct {
        const char* key;
        WindowToggles::ProgramWindow which;
        std::function<bool()> shown;
        void (SoundSettings::*changed)(bool);
    } cases[] = {
        { "chimes", WindowToggles::ProgramWindow::Chimes, [&sound] { return sound.chimesShown(); },
            &SoundSettings::chimesShownChanged },
        { "colors", WindowToggles::ProgramWindow::Colors, [&sound] { return sound.coloursShown(); },
            &SoundSettings::coloursShownChanged },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QWidget target;
        WindowToggles::setWindowSlot(c.which, { [&] { return &target; }, [&] { target.show(); }, {} });
        ASSERT_FALSE(c.shown());
        std::vector<bool> announced;
        const QMetaObject::Connection heard
            = QObject::connect(&sound, c.changed, [&announced](bool on) { announced.push_back(on); });
        Start start(false);
        MainToolbarCommands::installProgramCommands(start.toolbar);
        MainToolbarCommands::installNoteWindowCommands(start.toolbar, sound);
        start.toolbar.ChangeToolbarItem(kPrefix + c.key);
        EXPECT_TRUE(c.shown());
        EXPECT_TRUE(target.isVisible());
        start.toolbar.ChangeToolbarItem(kPrefix + c.key);
        EXPECT_FALSE(c.shown());
        EXPECT_FALSE(target.isVisible());
        // Each press went through the core's command, which told its followers.
        EXPECT_EQ(announced, (std::vector<bool> { true, false }));
        // `announced` and `target` are locals of this pass through the loop, so the connection and
        // the slot that refer to them are dropped before it ends.
        QObject::disconnect(heard);
        WindowToggles::setWindowSlot(c.which, {});
    }
}

TEST_F(MainToolbarTest, PicturesBringsAMinimisedPictureWindowBackInsteadOfClosingIt)
{
    QWidget pictures;
    WindowToggles::setWindowSlot(
        WindowToggles::ProgramWindow::PictureWindow, { [&] { return &pictures; }, [&] { pictures.show(); }, {} });
    Start start(false);
    MainToolbarCommands::installProgramCommands(start.toolbar);
    // Qt counts a minimised window as visible, so a toggle that asked just isVisible would close
    // it. The first press must restore the window and the second one close it.
    pictures.showMinimized();
    ASSERT_TRUE(pictures.isMinimized());

    start.toolbar.ChangeToolbarItem(kPrefix + "scene");
    EXPECT_TRUE(pictures.isVisible());
    EXPECT_FALSE(pictures.isMinimized());
    start.toolbar.ChangeToolbarItem(kPrefix + "scene");
    EXPECT_FALSE(pictures.isVisible());
}

} // namespace
