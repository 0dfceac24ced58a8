/*
 * Drives the dock menu from a click to its effect. Choosing an item sends a ProcessCommand event
 * with the item's four-character code to the application object, where the ApplicationMenuHandler
 * turns the code into a call of one of the DockMenuCommands. The fixture fills those commands with
 * lambdas that write to log, so a test compares log with the line it expects. Further tests cover
 * codes without a command, check marks, status requests and the tray icon, which shares the same
 * menu.
 */
#include "platform/menus/dock_menu.h"

#include "platform/menus/menu_command_handler.h"
#include "popup_driver.h"
#include "services/globals.h"
#include "state/window_settings.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace {

class DockMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These settings are static and outlive a test: a WindowSmall left true would turn the
        // expected "small 1" into "small 0".
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
        DockMenuCommands commands;
        commands.ShuffleMood = [this] { log << "shuffle"; };
        commands.TogglePause = [this] {
            paused = !paused;
            // The dock is told whether sound is playing, the opposite of paused: pausing passes
            // false, and item 3 then reads "Play".
            dock.UpdatePlayIt(!paused);
            log << "pause";
        };
        commands.selectMood
            = [this](int step, int mode) { log << QStringLiteral("select %1 %2").arg(step).arg(mode); };
        // The setting is read at the moment of the call, so the logged value proves that the
        // handler switched it before calling back.
        commands.UpdateWindowSmall = [this] { log << QStringLiteral("small %1").arg(MainWindowSettings::WindowSmall); };
        commands.UpdateShowScene = [this](bool toggle) {
            log << QStringLiteral("scene %1 %2").arg(PictureWindowSettings::ShowScene).arg(toggle);
        };
        commands.ToggleChimes = [this] { log << "chimes"; };
        commands.ToggleColors = [this] { log << "colors"; };
        commands.UpdateRecordWindow
            = [this] { log << QStringLiteral("record %1").arg(RecordWindowSettings::ShowRecordWindow); };
        handler.setCommands(commands);
        CarbonEvents::AddAhandler(&handler);
        // Installing the handler alone delivers nothing; this names the one event type it is to
        // receive.
        CarbonEvents::AddEvent(&handler, CommandEvent::typeFor(CommandEvent::ProcessCommand));
    }
    void TearDown() override
    {
        CarbonEvents::RemoveAhandler(&handler);
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
    }

    // Chooses item index of the tray menu with a real click.
    void choose(int index)
    {
        // The driver has to be set up first, because exec() blocks until the menu closes and the
        // click comes from a timer inside its loop.
        onPopup([index](QMenu* popup) { clickItem(popup, index); });
        dock.menu().Ref()->exec(QPoint(20, 20));
    }

    bool sendCommand(const QString& code)
    {
        // The item index stays 1 for each code sent, so it is the code that decides whether the
        // event is taken.
        CommandEvent event(CommandEvent::ProcessCommand, code, dock.menu().Ref(), 1);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
        return event.isAccepted();
    }

    DockMenu dock;
    ApplicationMenuHandler handler;
    QStringList log;
    bool paused = false;
};

TEST_F(DockMenuTest, HasTheTwelveItemsWithTheirCodesInOrder)
{
    // Separators count as items and carry the code "----", which is why Pause is item 3 and Next
    // Mood item 4. Items count from 1 but the lists from 0, hence at(i - 1).
    const QStringList captions = { "Shuffle", "-", "Pause", "Next Mood", "Previous Mood", "-", "Zoom", "-",
        "Picture Window", "Chimes Window", "Colors Window", "Audio Record Window" };
    const QStringList codes
        = { "shuf", "----", "paus", "nxtm", "prvm", "----", "zmmm", "----", "swsc", "swch", "swcs", "swmd" };
    MacMenu& menu = dock.menu();
    ASSERT_EQ(menu.Count(), 12);
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(menu.Text(i), captions.at(i - 1)) << i;
        EXPECT_EQ(menu.CommandID(i), codes.at(i - 1)) << i;
        EXPECT_TRUE(menu.Enabled(i)) << i;
    }
}

TEST_F(DockMenuTest, ChoosingItemsRunsTheirCommands)
{
    struct Case {
        int item;
        QString logged;
    };
    // The order matters where an item toggles: the settings start out reset, so item 7 logs 1 on
    // its first click and 0 on its second, and item 12 does the same.
    const Case cases[] = {
        { 1, "shuffle" },
        { 4, "select 1 1" },
        { 5, "select -1 1" },
        { 7, "small 1" },
        { 7, "small 0" },
        { 9, "scene 1 1" },
        { 10, "chimes" },
        { 11, "colors" },
        { 12, "record 1" },
        { 12, "record 0" },
    };
    for (const Case& c : cases) {
        log.clear();
        choose(c.item);
        EXPECT_EQ(log, QStringList { c.logged }) << "item " << c.item;
    }
}

TEST_F(DockMenuTest, PauseTwiceComesBackAndItsTextFollowsThePlayState)
{
    choose(3);
    EXPECT_TRUE(paused);
    EXPECT_EQ(dock.menu().Text(3), "Play");
    choose(3);
    EXPECT_FALSE(paused);
    EXPECT_EQ(dock.menu().Text(3), "Pause");
}

TEST_F(DockMenuTest, CodesOutsideTheTableAreNotHandled)
{
    EXPECT_FALSE(sendCommand("----"));
    EXPECT_FALSE(sendCommand("quit"));
    EXPECT_FALSE(sendCommand(""));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(sendCommand("nxtm"));
}

TEST_F(DockMenuTest, CheckMarksShowTheWindowsState)
{
    // The constant is passed in and the plain index 10 read back, which ties kChimesItem to the
    // position of "Chimes Window".
    dock.SetCheck(DockMenu::kChimesItem, true);
    EXPECT_TRUE(dock.menu().Checked(10));
    dock.SetCheck(DockMenu::kChimesItem, false);
    EXPECT_FALSE(dock.menu().Checked(10));
}

TEST_F(DockMenuTest, UpdateStatusDisablesTheItemOnlyInAMenuBeingOpened)
{
    // The tray's handler answers true to every status request, but a request
    // from a menu being opened first disables the item.
    class Enabler : public CarbonEventMenuHandler {
    protected:
        bool Enable(const QString&, MacMenu&, int) override { return true; }
    } enabler;
    // The enabler shares the application object with the fixture's handler. The two do not meet,
    // since one receives UpdateStatus and the other ProcessCommand.
    CarbonEvents::AddAhandler(&enabler);
    CarbonEvents::AddEvent(&enabler, CommandEvent::typeFor(CommandEvent::UpdateStatus));
    CommandEvent plain(CommandEvent::UpdateStatus, "nxtm", dock.menu().Ref(), 4);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &plain);
    EXPECT_TRUE(plain.isAccepted());
    EXPECT_TRUE(dock.menu().Enabled(4));
    CommandEvent opening(
        CommandEvent::UpdateStatus, "nxtm", dock.menu().Ref(), 4, CommandEvent::kMenuContextMenuEnabling);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &opening);
    EXPECT_TRUE(opening.isAccepted());
    // The request is accepted as before, yet the item ends up disabled: the true from Enable()
    // does not switch it on again.
    EXPECT_FALSE(dock.menu().Enabled(4));
    CarbonEvents::RemoveAhandler(&enabler);
}

TEST_F(DockMenuTest, TrayIconCarriesTheMenuWhereADesktopHasATray)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkBlue);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray the call must fail and leave no icon object behind.
        EXPECT_FALSE(dock.ShowInTray(QIcon(pixmap)));
        EXPECT_EQ(dock.trayIcon(), nullptr);
        GTEST_SKIP() << "this desktop has no system tray; the commands stay in the menu bar";
    }
    ASSERT_TRUE(dock.ShowInTray(QIcon(pixmap)));
    ASSERT_NE(dock.trayIcon(), nullptr);
    EXPECT_EQ(dock.trayIcon()->contextMenu(), dock.menu().Ref());
    log.clear();
    onPopup([](QMenu* popup) { clickItem(popup, 4); });
    // Opening the icon's context menu directly stands in for a click on the icon. It is the dock's
    // own menu, so item 4 takes the usual path to selectMood.
    dock.trayIcon()->contextMenu()->exec(QPoint(5, 5));
    EXPECT_EQ(log, QStringList { "select 1 1" });
}

} // namespace
