#include "program_fixture.h"

#include "core/sound_settings.h"
#include "model/mood_lists.h"
#include "platform/window_toggles.h"
#include "state/window_settings.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QSystemTrayIcon>

namespace {

using TrayMenuTest = ProgramFixture;

// Chooses tray item `index` (from 1) as a click on it does.
void chooseTray(DockMenu& tray, int index)
{
    QAction* action = tray.menu().Ref()->actions().at(index - 1);
    ASSERT_TRUE(action->isEnabled()) << index;
    action->trigger();
    QApplication::processEvents();
}

// The tray menu holds the twelve entries in their order, with their codes.
TEST_F(TrayMenuTest, HoldsTheTwelveEntriesInOrder)
{
    const std::pair<const char*, const char*> expected[] = {
        { "Shuffle", "shuf" },
        { "-", "----" },
        { "Pause", "paus" },
        { "Next Mood", "nxtm" },
        { "Previous Mood", "prvm" },
        { "-", "----" },
        { "Zoom", "zmmm" },
        { "-", "----" },
        { "Picture Window", "swsc" },
        { "Chimes Window", "swch" },
        { "Colors Window", "swcs" },
        { "Audio Record Window", "swmd" },
    };
    MacMenu& menu = menus->trayMenu().menu();
    ASSERT_EQ(menu.Count(), 12);
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        const QString caption = QString::fromLatin1(expected[i - 1].first);
        if (caption == "-")
            EXPECT_TRUE(menu.Ref()->actions().at(i - 1)->isSeparator());
        else
            EXPECT_EQ(menu.Text(i), caption);
        EXPECT_EQ(menu.CommandID(i), QString::fromLatin1(expected[i - 1].second));
    }
}

// Pause from the tray reads "Play" afterwards, as the Controls menu does;
// pausing from the menu makes the tray's item resume.
TEST_F(TrayMenuTest, PauseMirrorsTheControlsMenu)
{
    DockMenu& tray = menus->trayMenu();
    chooseTray(tray, DockMenu::kPauseItem);
    EXPECT_FALSE(program->core().engine().play.PlayIt);
    EXPECT_EQ(tray.menu().Text(DockMenu::kPauseItem), "Play");
    EXPECT_EQ(item("ControlsPause")->text(), "Play");
    choose("ControlsPause");
    EXPECT_TRUE(program->core().engine().play.PlayIt);
    EXPECT_EQ(tray.menu().Text(DockMenu::kPauseItem), "Pause");
    chooseTray(tray, DockMenu::kPauseItem);
    EXPECT_FALSE(program->core().engine().play.PlayIt);
}

// Next Mood on the theme's last mood plays its first; Previous wraps back;
// Shuffle ticks.
TEST_F(TrayMenuTest, MoodItemsAndShuffle)
{
    const int rows = Mood::ThemeRef(Mood::ThemeNum, 0);
    const int first = Mood::ThemeRef(Mood::ThemeNum, 1);
    const int last = Mood::ThemeRef(Mood::ThemeNum, rows);
    MoodStore& moods = program->core().moods();
    moods.setCurrentMood(last);
    DockMenu& tray = menus->trayMenu();
    chooseTray(tray, 4);
    EXPECT_EQ(moods.currentMood(), first);
    chooseTray(tray, 5);
    EXPECT_EQ(moods.currentMood(), last);

    chooseTray(tray, DockMenu::kShuffleItem);
    EXPECT_TRUE(program->core().engine().moodTimer.MoodTimerOn);
    EXPECT_TRUE(tray.menu().Checked(DockMenu::kShuffleItem));
    EXPECT_TRUE(item("ControlsShuffle")->isChecked());
    chooseTray(tray, DockMenu::kShuffleItem);
    EXPECT_FALSE(program->core().engine().moodTimer.MoodTimerOn);
    EXPECT_FALSE(tray.menu().Checked(DockMenu::kShuffleItem));
    EXPECT_FALSE(item("ControlsShuffle")->isChecked());
}

// The window entries: Zoom switches small mode once the main window offers
// it; the chimes and colours entries tick with their switches; entries
// whose window the program lacks are disabled.
TEST_F(TrayMenuTest, WindowEntriesFollowTheirSwitches)
{
    DockMenu& tray = menus->trayMenu();
    MacMenu& menu = tray.menu();
    menus->UpdateTray();
    EXPECT_FALSE(menu.Enabled(7));
    EXPECT_FALSE(menu.Enabled(DockMenu::kPictureItem));
    EXPECT_FALSE(menu.Enabled(DockMenu::kChimesItem));
    EXPECT_FALSE(menu.Enabled(DockMenu::kRecordItem));

    // A main window that answers its own Zoom command gets the tray's.
    struct Main : QWidget, MenuCommandTarget {
        int zooms = 0;
        bool MenuAction(const QString& name, int) override
        {
            if (name != "WindowZoom")
                return false;
            MainWindowSettings::WindowSmall = !MainWindowSettings::WindowSmall;
            ++zooms;
            return true;
        }
        void EnableMenuItems(MenuItemStates&) override { }
    } main;
    shell->setMainWindow(&main);
    menus->UpdateTray();
    chooseTray(tray, 7);
    EXPECT_TRUE(MainWindowSettings::WindowSmall);
    chooseTray(tray, 7);
    EXPECT_FALSE(MainWindowSettings::WindowSmall);
    EXPECT_EQ(main.zooms, 2);
    shell->setMainWindow(nullptr);

    // Or the switch it offers.
    int switched = 0;
    menus->setUpdateWindowSmall([&switched] { ++switched; });
    chooseTray(tray, 7);
    EXPECT_TRUE(MainWindowSettings::WindowSmall);
    EXPECT_EQ(switched, 1);

    QWidget chimes;
    QWidget colors;
    WindowToggles::setWindowSlot(
        WindowToggles::ProgramWindow::Chimes, { [&] { return &chimes; }, [&] { chimes.show(); }, {} });
    WindowToggles::setWindowSlot(
        WindowToggles::ProgramWindow::Colors, { [&] { return &colors; }, [&] { colors.show(); }, {} });
    menus->UpdateTray();
    // The entries switch through the core's commands, which tell their followers.
    SoundSettings& sound = program->core().soundSettings();
    QSignalSpy chimesTold(&sound, &SoundSettings::chimesShownChanged);
    QSignalSpy coloursTold(&sound, &SoundSettings::coloursShownChanged);
    chooseTray(tray, DockMenu::kChimesItem);
    EXPECT_TRUE(chimes.isVisible());
    EXPECT_TRUE(sound.chimesShown());
    EXPECT_TRUE(menu.Checked(DockMenu::kChimesItem));
    chooseTray(tray, DockMenu::kColorsItem);
    EXPECT_TRUE(colors.isVisible());
    EXPECT_TRUE(menu.Checked(DockMenu::kColorsItem));
    chooseTray(tray, DockMenu::kChimesItem);
    EXPECT_FALSE(chimes.isVisible());
    EXPECT_FALSE(menu.Checked(DockMenu::kChimesItem));
    EXPECT_FALSE(sound.chimesShown());
    EXPECT_TRUE(sound.coloursShown());
    EXPECT_EQ(chimesTold.count(), 2);
    EXPECT_EQ(coloursTold.count(), 1);
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Chimes, {});
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Colors, {});
}

// The tray's "Audio Record Window", Window > Audio Record and the switch
// behind both: they open a closed recording window and close an open one;
// the tray item is checked exactly while it shows, also when the window
// refuses to close (a recording it would end).
TEST_F(TrayMenuTest, TheRecordWindowEntriesOpenAndCloseItAndTheMarkFollows)
{
    struct Window : QWidget {
        bool refuse = false;
        void closeEvent(QCloseEvent* event) override
        {
            if (refuse) {
                event->ignore();
                return;
            }
            RecordWindowSettings::ShowRecordWindow = false;
            WindowToggles::UpdateRecordWindowCheck();
            QWidget::closeEvent(event);
        }
    } window;
    WindowToggles::setWindowSlot(
        WindowToggles::ProgramWindow::RecordWindow, { [&] { return &window; }, [&] { window.show(); }, {} });
    DockMenu& tray = menus->trayMenu();
    MacMenu& menu = tray.menu();
    menus->dispatcher().refresh();
    menus->UpdateTray();
    ASSERT_TRUE(item("WindowRecordWindow")->isEnabled());

    chooseTray(tray, DockMenu::kRecordItem);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(menu.Checked(DockMenu::kRecordItem));
    window.refuse = true;
    chooseTray(tray, DockMenu::kRecordItem);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(RecordWindowSettings::ShowRecordWindow);
    EXPECT_TRUE(menu.Checked(DockMenu::kRecordItem));
    window.refuse = false;
    chooseTray(tray, DockMenu::kRecordItem);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(menu.Checked(DockMenu::kRecordItem));

    choose("WindowRecordWindow");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(menu.Checked(DockMenu::kRecordItem));
    // The close box clears the mark too.
    window.close();
    EXPECT_FALSE(menu.Checked(DockMenu::kRecordItem));
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::RecordWindow, {});
}

QStringList g_messages;
void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

// A desktop without a tray: no icon, nothing said, and every tray command
// is still in the menu bars.
TEST_F(TrayMenuTest, WithoutATrayNothingIsSaidAndTheMenusHoldEveryCommand)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    g_messages.clear();
    const QtMessageHandler before = qInstallMessageHandler(collect);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::white);
    const bool shown = menus->ShowTray(QIcon(pixmap));
    qInstallMessageHandler(before);
    EXPECT_FALSE(shown);
    EXPECT_EQ(menus->trayMenu().trayIcon(), nullptr);
    EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join('\n').toStdString();
    for (const char* name : { "ControlsShuffle", "ControlsPause", "ControlsNextMood", "ControlsPreviousMood",
             "WindowZoom", "WindowShowScene", "WindowShowChimes", "WindowColors", "WindowRecordWindow" }) {
        EXPECT_TRUE(item(name)->isVisible()) << name;
    }
}

} // namespace
