/*
 * Drives the preferences window, its slot and the scheme-name window over real program state:
 * pages, sliders, check boxes, synthesizer banks on disk, colour schemes and their undo. Tests
 * usually store values first and then call open, because loading the controls limits those values
 * and writes them back. Sheets are not shown: a presenter records them and answers with
 * sheetAnswer, while hooks replace the scheme-name dialog and the writing of preferences. Several
 * tests make the same change once as the user and once as the program, since only the user's may
 * enter the undo list.
 */
#include "windows/prefs/prefs_window.h"

#include "app/commands/menu_dispatcher.h"
#include "app/shell/menu_bars.h"
#include "controls/drawn/button_canvas.h"
#include "controls/listbox/listbox_plus.h"
#include "engine/audio/audio_engine.h"
#include "engine/instruments/bank_files.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/instruments/synthesizers.h"
#include "controls/widgets/add_remove_buttons.h"
#include "core/glimwaver_core.h"
#include "core/library_events.h"
#include "services/file_chooser.h"
#include "engine/mood_sound.h"
#include "engine/sound_switches.h"
#include "platform/colorpanel/color_panel.h"
#include "platform/toolbar/selectable_toolbar_item.h"
#include "platform/window_recolouring.h"
#include "platform/window_toggles.h"
#include "model/mood.h"
#include "services/appearance.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/my_msg.h"
#include "services/pending_saves.h"
#include "state/kept_settings.h"
#include "state/win_schemes.h"
#include "state/window_settings.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/controls/undoable_text_field.h"
#include "undo/widgets/undoable_color_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/prefs/prefs_window_slot.h"
#include "windows/prefs/scheme_name_window.h"

#include "scripted_asker.h"
#include "soundfont_writer.h"

#include <QAccessible>
#include <QAction>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Used on both sides of each test and between the rows of the slider table, since this state is
// static and would be carried along. Initialize comes after the scheme reset because it fills the
// table, 20 rows as the scheme tests count them, and Set(0) then makes the first row current.
void resetProgramState()
{
    Globals::resetModuleState();
    Appearance::resetModuleState();
    PendingSaves::resetModuleState();
    SoundSwitches::resetModuleState();
    MoodSound::resetModuleState();
    KeptSettings::resetModuleState();
    WinSchemes::resetModuleState();
    WinSchemes::Initialize();
    WinSchemes::Set(0);
    myMsg::AskFirst = true;
    PrefsWindow::lastPanel = 0;
}

// The program state at its first-run values and a preferences window on the
// core; sheets are answered by the test and recorded.
class PrefsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProgramState();
        // Each sheet is stored as message and explanation joined by "|", so one without an
        // explanation ends in "|". The answer is read when the sheet is asked, so a test can
        // change sheetAnswer between two actions.
        myMsg::setPresenter([this](const myMsg::Request& r) {
            sheets.push_back(r.message + QLatin1Char('|') + r.explanation);
            return sheetAnswer;
        });
    }
    void TearDown() override
    {
        // The window goes first, while the core, the presenter and the settings it may still use
        // are in place. The presenter captures this fixture and so must be taken out before the
        // fixture dies.
        m_window.reset();
        NSColorPanel::Close();
        myMsg::resetPresenter();
        resetProgramState();
    }
    PrefsWindow& window()
    {
        if (!m_window) {
            m_window = std::make_unique<PrefsWindow>(m_core);
            // Both hooks are set before the window is first shown. The first only counts the
            // calls; the second puts nameAnswer where the dialog would leave the name, and an
            // empty nameAnswer means cancelled.
            m_window->savePrefsNow = [this] { ++prefsWrites; };
            m_window->askSchemeName = [this] { WinSchemes::tempSchemeName = nameAnswer; };
        }
        return *m_window;
    }
    void open()
    {
        window().Startup();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }
    void screenshot(const char* name)
    {
        const QByteArray folder = qgetenv("GW_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            window().grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
    }
    QString undoText() { return window().uMgr()->undoMenuText(); }
    // The title as shown (the modified mark's placeholder left out).
    static QString shownTitle(const QWidget& w) { return w.windowTitle().remove(QStringLiteral("[*]")); }
    // Column 0 of a scheme's row holds its name; the colours start at column 1.
    QString schemeName(int row) { return WinSchemes::CellText(WinSchemes::Colors(row, 0)); }

    GlimWaverCore m_core;
    std::unique_ptr<PrefsWindow> m_window;
    QStringList sheets;
    int sheetAnswer = 1;
    int prefsWrites = 0;
    QString nameAnswer;
};

// ---- The frame --------------------------------------------------------------------------

TEST_F(PrefsWindowTest, OpensOnTheRememberedPageWithItsSizeAndTitle)
{
    // A stored page outside 0..4 is brought to the nearest one, 7 to 4 and -1 to 0, and the
    // corrected number is stored again. The width is 410 on each page; only the content height
    // changes.
    struct Case {
        int stored;
        int page;
        const char* title;
        int height;
    };
    const Case cases[] = {
        { 2, 2, "Preferences: Misc", 265 },
        { 7, 4, "Preferences: Sleep/Wake", 74 },
        { -1, 0, "Preferences: General", 275 },
        { 1, 1, "Preferences: Windows", 290 },
        { 3, 3, "Preferences: Synths", 317 },
    };
    for (const Case& c : cases) {
        // The old window goes before the page is stored, so it can't write over the number of this
        // case, and the next open has to read it.
        m_window.reset();
        PrefsWindowSettings::PrefsTabNum = c.stored;
        open();
        EXPECT_EQ(window().page(), c.page) << c.stored;
        EXPECT_EQ(shownTitle(window()), c.title) << c.stored;
        EXPECT_EQ(window().width(), 410);
        EXPECT_EQ(window().contentHeight(), c.height) << c.stored;
        EXPECT_EQ(PrefsWindowSettings::PrefsTabNum, c.page);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(window().PrefsToolbarItem.at(size_t(i))->IsSelected(), i == c.page) << c.stored << " " << i;
    }
}

// Choosing a page writes its number to two places, the stored setting PrefsTabNum and the static
// lastPanel. The item chosen before has to lose its selection, so that just one stays marked.
TEST_F(PrefsWindowTest, ToolbarItemsChooseThePageAndItIsRemembered)
{
    open();
    window().PrefsToolbarItem[3]->trigger();
    EXPECT_EQ(window().page(), 3);
    EXPECT_EQ(shownTitle(window()), "Preferences: Synths");
    EXPECT_EQ(window().contentHeight(), 317);
    EXPECT_EQ(PrefsWindowSettings::PrefsTabNum, 3);
    window().PrefsToolbarItem[4]->trigger();
    EXPECT_EQ(window().contentHeight(), 74);
    EXPECT_FALSE(window().PrefsToolbarItem[3]->IsSelected());
    EXPECT_EQ(PrefsWindow::lastPanel, 4);
}

TEST_F(PrefsWindowTest, OpeningRecordsNothingAndEscapeClosesWithoutAQuestion)
{
    open();
    // Filling the controls in open must leave the undo list empty; the click below is the first
    // thing to enter it.
    EXPECT_EQ(undoText(), "Can't Undo");
    QTest::mouseClick(window().AskCheck, Qt::LeftButton);
    EXPECT_EQ(undoText(), "Undo Ask First Checkbox");
    // With automatic saving off and a change just made, closing still must not ask anything, which
    // the empty sheets list shows.
    PendingSaves::AutoSaveFiles = false;
    QTest::keyClick(&window(), Qt::Key_Escape);
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(sheets.isEmpty());
}

// Opened means that Startup has run. The first close comes without it and leaves the stored top at
// 120; the second comes after it and stores left 200 and top 210.
TEST_F(PrefsWindowTest, ThePlaceIsRememberedOnlyWhileOpened)
{
    PrefsWindowSettings::PrefWindowTop = 120;
    PrefsWindowSettings::PrefWindowLeft = 140;
    // A window another part made hidden and closed leaves the place alone.
    window().close();
    EXPECT_EQ(PrefsWindowSettings::PrefWindowTop, 120);
    m_window.reset();
    open();
    window().move(200, 210);
    window().close();
    EXPECT_EQ(PrefsWindowSettings::PrefWindowLeft, 200);
    EXPECT_EQ(PrefsWindowSettings::PrefWindowTop, 210);
}

TEST_F(PrefsWindowTest, TheSlotOpensTogglesAndRemakesTheWindow)
{
    // Once the slot exists WindowToggles knows it, but no window has been made, which is why
    // programWindow is still null. The window appears with startUpWindow, goes with shutDownWindow
    // and is built anew at the next start, again on page 2 from the stored number.
    PrefsWindowSlot slot(m_core);
    EXPECT_TRUE(WindowToggles::hasWindowSlot(WindowToggles::ProgramWindow::Preferences));
    EXPECT_EQ(WindowToggles::programWindow(WindowToggles::ProgramWindow::Preferences), nullptr);
    PrefsWindowSettings::PrefsTabNum = 2;
    WindowToggles::startUpWindow(WindowToggles::ProgramWindow::Preferences);
    QPointer<QWidget> first = WindowToggles::programWindow(WindowToggles::ProgramWindow::Preferences);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(shownTitle(*first), "Preferences: Misc");
    WindowToggles::shutDownWindow(WindowToggles::ProgramWindow::Preferences);
    // The window is deleted through a posted event. Sending the deferred deletes here carries that
    // out without an event loop, and the QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    WindowToggles::startUpWindow(WindowToggles::ProgramWindow::Preferences);
    QWidget* second = WindowToggles::programWindow(WindowToggles::ProgramWindow::Preferences);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(shownTitle(*second), "Preferences: Misc");
}

// ---- Sliders: what loading makes of every stored value ------------------------------------

TEST_F(PrefsWindowTest, LoadingWritesEverySliderBackRoundedAndLimited)
{
    struct Case {
        const char* slider;
        std::function<void()> store;
        // Expected twice: as the slider's value and, after loading, as the stored setting.
        int shown;
        // Reads the setting back. For the opacity 0.5 is added before int(), so that a product
        // just under a whole percent isn't cut to the one below.
        std::function<int()> written;
        const char* caption; // empty: the form's caption stays
    };
    auto& sound = m_core.soundSettings();
    // Worked rows: a delay of 64 becomes 60, 500 the top of 300 and -5 the bottom of 10. Opacity
    // 0.856 becomes 85, not 86, so the percentage is cut and not rounded. Soundfile sizes are
    // bytes shown in KB of 1024: 300000 becomes 300 * 1024 = 307200, and 9000000 becomes 5000 *
    // 1024 = 5120000, shown as 5.0 MB since the caption counts 1000 KB to the MB. Zero stays zero
    // and means no limit.
    const Case cases[] = {
        { "SaveDelaySuperSlider", [] { PendingSaves::SaveDelayTime = 64; }, 60,
            [] { return PendingSaves::SaveDelayTime; }, "Save Changes Delay (60 sec)" },
        { "SaveDelaySuperSlider", [] { PendingSaves::SaveDelayTime = 500; }, 300,
            [] { return PendingSaves::SaveDelayTime; }, "Save Changes Delay (300 sec)" },
        { "SaveDelaySuperSlider", [] { PendingSaves::SaveDelayTime = -5; }, 10,
            [] { return PendingSaves::SaveDelayTime; }, "Save Changes Delay (10 sec)" },
        { "fadeDnMoodVolTimeSlider", [&sound] { sound.setFadeDownTime(0); }, 0,
            [&sound] { return sound.fadeDownTime(); }, "Volume Fade Down (0 sec)" },
        { "fadeDnMoodVolTimeSlider", [&sound] { sound.setFadeDownTime(45); }, 30,
            [&sound] { return sound.fadeDownTime(); }, "Volume Fade Down (30 sec)" },
        { "fadeUpMoodVolTimeSlider", [&sound] { sound.setFadeUpTime(7); }, 7, [&sound] { return sound.fadeUpTime(); },
            "Volume Fade Up (7 sec)" },
        { "FontSizeSuperslider", [] { WinSchemes::globalFontSize = 20; }, 14,
            [] { return WinSchemes::globalFontSize; }, "" },
        { "FontSizeSuperslider", [] { WinSchemes::globalFontSize = 3; }, 8, [] { return WinSchemes::globalFontSize; },
            "" },
        { "WindowTransparencySuperSlider", [] { Appearance::WindowTransparency = 0.3; }, 50,
            [] { return int(Appearance::WindowTransparency * 100 + 0.5); }, "Window Opacity (50%)" },
        { "WindowTransparencySuperSlider", [] { Appearance::WindowTransparency = 0.856; }, 85,
            [] { return int(Appearance::WindowTransparency * 100 + 0.5); }, "Window Opacity (85%)" },
        { "ChimeMotionSuperSlider", [] { ChimeWindowSettings::ChimeMotion = 0; }, 1,
            [] { return ChimeWindowSettings::ChimeMotion; }, "" },
        { "ChimeMotionSuperSlider", [] { ChimeWindowSettings::ChimeMotion = 99; }, 11,
            [] { return ChimeWindowSettings::ChimeMotion; }, "" },
        { "SoundfileMaxSizeSuperSlider", [&sound] { sound.setSoundfileMaxSize(300000); }, 307200,
            [&sound] { return sound.soundfileMaxSize(); }, "Maximum Soundfile Size (300 KB)" },
        { "SoundfileMaxSizeSuperSlider", [&sound] { sound.setSoundfileMaxSize(9000000); }, 5120000,
            [&sound] { return sound.soundfileMaxSize(); }, "Maximum Soundfile Size (5.0 MB)" },
        { "SoundfileMaxSizeSuperSlider", [&sound] { sound.setSoundfileMaxSize(0); }, 0,
            [&sound] { return sound.soundfileMaxSize(); }, "Maximum Soundfile Size (No size limit)" },
        { "SoundfileMaxSizeSuperSlider", [&sound] { sound.setSoundfileMaxSize(1024000); }, 1024000,
            [&sound] { return sound.soundfileMaxSize(); }, "Maximum Soundfile Size (1.0 MB)" },
        { "sleepWakeFadeTime", [] { SleepWakeSettings::TotalFadeTime = 200; }, 120,
            [] { return SleepWakeSettings::TotalFadeTime; }, "" },
    };
    for (const Case& c : cases) {
        // The order matters: the old window goes, the state is reset, the case stores its value,
        // and only then is a new window opened, which does the limiting. A reset after store would
        // wipe out the value under test.
        m_window.reset();
        resetProgramState();
        c.store();
        open();
        auto* slider = window().findChild<UndoableSuperSlider*>(QLatin1String(c.slider));
        ASSERT_NE(slider, nullptr) << c.slider;
        EXPECT_EQ(slider->value(), c.shown) << c.slider;
        EXPECT_EQ(c.written(), c.shown) << c.slider;
        if (*c.caption != '\0') {
            EXPECT_EQ(slider->model().Label, c.caption) << c.slider;
        }
        // Writing a corrected value back is the program's doing, so it must not become an undo
        // entry.
        EXPECT_EQ(undoText(), "Can't Undo") << c.slider;
    }
}

TEST_F(PrefsWindowTest, LoadingSwitchesTheFadesByTheirTimesAndLimitsTheUndoList)
{
    // The flag is cleared on both sides of setting the time, so that it is loading, which sees a
    // time of 4, that switches the fade up on. The fade down time of 0 must give the opposite.
    m_core.engine().play.fadeUpMoodOK = false;
    m_core.soundSettings().setFadeUpTime(4);
    m_core.engine().play.fadeUpMoodOK = false;
    m_core.soundSettings().setFadeDownTime(0);
    UndoTools::theUndoLimit = 55;
    UndoSettings::theUndoLimit = 55;
    open();
    EXPECT_TRUE(m_core.soundSettings().fadeUpOn());
    EXPECT_FALSE(m_core.soundSettings().fadeDownOn());
    // The menu works in tens, with row 0 for no limit: 55 / 10 gives row 5, which stands for 50,
    // and that is written back. Row 10 is 100.
    EXPECT_EQ(window().UndoLimitButton->MenuValue(), 5);
    EXPECT_EQ(UndoTools::theUndoLimit, 50);
    EXPECT_EQ(window().UndoLimitButton->List(0), "No limit");
    EXPECT_EQ(window().UndoLimitButton->List(10), "100");
    // The save delay follows automatic saving from the start.
    m_window.reset();
    PendingSaves::AutoSaveFiles = false;
    open();
    EXPECT_FALSE(window().SaveDelaySuperSlider->isEnabled());
    QTest::mouseClick(window().AutoSaveCheck, Qt::LeftButton);
    EXPECT_TRUE(PendingSaves::AutoSaveFiles);
    EXPECT_TRUE(window().SaveDelaySuperSlider->isEnabled());
}

TEST_F(PrefsWindowTest, TheFadeDownTimeTellsTheSchedule)
{
    // The spy is in place before the time is set, so it counts that change and the one sent by
    // loading the window, hence at least two. The last must still carry 12, or loading would have
    // changed the time.
    QSignalSpy told(&m_core.soundSettings(), &SoundSettings::fadeDownTimeChanged);
    m_core.soundSettings().setFadeDownTime(12);
    open();
    ASSERT_GE(told.count(), 2);
    EXPECT_EQ(told.last().at(0).toInt(), 12);
}

// ---- Check boxes: user changes and program changes ---------------------------------------

TEST_F(PrefsWindowTest, EveryCheckBoxWritesItsSettingAndIsUndoneByName)
{
    struct Case {
        const char* box;
        std::function<bool()> setting;
        bool programWrites; // a program change writes the setting too
        const char* undo;
    };
    // In the WindowShadowCheck row the setting is negated, since that box hides the shadow:
    // checked means that WindowShadow is false. Each setting function returns what the box should
    // show, which lets the loop compare the two directly.
    const Case cases[] = {
        { "versionCheck", [this] { return m_core.options().checkForNewVersion(); }, false, "New Version" },
        { "ShowHelpTagsCheck", [] { return Appearance::ShowHelpTags; }, true, "Help Tags" },
        { "PauseMIDIcheck", [] { return SoundSwitches::GlimWaverPausesRecording; }, false, "Pause MIDI" },
        { "AskCheck", [] { return myMsg::AskFirst; }, false, "Ask First" },
        { "useTheFingerCheck", [] { return Appearance::useTheFinger; }, false, "Use Finger" },
        { "ZoomNormalCheckbox", [this] { return m_core.options().zoomToFullScreen(); }, false,
            "Green '+' Behavior" },
        { "RestartCheck", [] { return SoundSwitches::RestartEnabled; }, false, "Reset Sound" },
        { "AutoSaveCheck", [] { return PendingSaves::AutoSaveFiles; }, true, "Auto Save" },
        { "LogVolCheckbox", [] { return SoundSwitches::UseLogVol; }, true, "Log Vol" },
        { "WindowDragCheck", [] { return MainWindowSettings::WindowDrag; }, false, "Window Drag" },
        { "LimitWindowPositionCheck", [] { return Appearance::limitWindowPosition; }, false, "Limit Position" },
        { "WindowShadowCheck", [] { return !Appearance::WindowShadow; }, true, "Hide Shadow" },
        { "LiveResizeCheck", [] { return Appearance::DoLiveResize; }, false, "Live Resize" },
        { "NoMainOpenCheck", [] { return MainWindowSettings::NoMainOpen; }, false, "Don't Open Window" },
        { "useDeactivateColorCheck", [this] { return m_core.options().dimListsBehind(); }, true,
            "Dim colors" },
        { "AutoSizeSceneWindowCheck", [] { return PictureWindowSettings::AutoSizeSceneWindow; }, false,
            "Autosize Scene Window" },
        { "PreserveAspectRatioCheck", [] { return PictureWindowSettings::PreserveAspectRatio; }, false,
            "Keep Aspect Ratio" },
        { "HideFileExtCheck", [] { return Appearance::HideFileExt; }, false, "Hide Ext" },
        { "RandomStartVolumeCheck", [] { return SoundSwitches::RandomStartVolume; }, false, "Random Start Vol" },
        { "sleepWakeComputerCheck", [this] { return m_core.timedPlay().computerSleepAllowed(); }, false,
            "Sleep/Wake Computer" },
        { "AllowColorSchemeEditingCheck", [] { return WinSchemes::AllowColorSchemeEditing; }, true,
            "Allow Editing" },
    };
    open();
    for (const Case& c : cases) {
        auto* box = window().findChild<UndoableCheckBox*>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr) << c.box;
        // Climbs from the box to the page that is a direct child of PagePanel1 and brings that
        // page to the front, since the mouse click below needs a visible box. The loop runs on to
        // the top of the parent chain, where parentWidget() gives null.
        for (QWidget* p = box->parentWidget(); p != nullptr; p = p->parentWidget()) {
            if (p->parentWidget() == window().PagePanel1)
                window().PagePanel1->setCurrentWidget(p);
        }
        // The later expectations are relative to the loaded state, so a row need not say whether
        // its box starts on or off.
        const bool loaded = box->isChecked();
        ASSERT_EQ(c.setting(), loaded) << c.box;
        const int entries = window().uMgr()->index();

        // By the program: no undo entry; the setting follows only where it always does.
        box->setChecked(!loaded);
        EXPECT_EQ(c.setting(), c.programWrites ? !loaded : loaded) << c.box;
        EXPECT_EQ(window().uMgr()->index(), entries) << c.box;
        // Sets the box back, so that the click below starts from the loaded state.
        box->setChecked(loaded);

        // By the user: written, recorded, undone and redone.
        QTest::mouseClick(box, Qt::LeftButton);
        // For AskCheck, loaded as true, the click writes false and adds "Undo Ask First Checkbox",
        // undo gives true and redo false. The last undo gives true again, so the next row starts
        // from unchanged settings.
        EXPECT_EQ(c.setting(), !loaded) << c.box;
        EXPECT_EQ(undoText(), QStringLiteral("Undo %1 Checkbox").arg(QLatin1String(c.undo))) << c.box;
        window().EditUndoAction();
        EXPECT_EQ(box->isChecked(), loaded) << c.box;
        EXPECT_EQ(c.setting(), loaded) << c.box;
        window().EditRedoAction();
        EXPECT_EQ(c.setting(), !loaded) << c.box;
        window().EditUndoAction();
    }
}

// The core's switches changed elsewhere (another window, the computer's
// permission check, the engine's switches' owner) show on their boxes without becoming undo entries here.
TEST_F(PrefsWindowTest, TheCoresSwitchesShowHereWhenChangedElsewhere)
{
    struct Case {
        const char* box;
        std::function<void(bool)> set;
    };
    const Case cases[] = {
        { "versionCheck", [this](bool on) { m_core.options().setCheckForNewVersion(on); } },
        { "ZoomNormalCheckbox", [this](bool on) { m_core.options().setZoomToFullScreen(on); } },
        { "useDeactivateColorCheck", [this](bool on) { m_core.options().setDimListsBehind(on); } },
        { "sleepWakeComputerCheck", [this](bool on) { m_core.timedPlay().setComputerSleepAllowed(on); } },
        { "PauseMIDIcheck", [this](bool on) { m_core.soundSettings().setPausesRecording(on); } },
        { "RestartCheck", [this](bool on) { m_core.soundSettings().setDailyRestart(on); } },
        { "RandomStartVolumeCheck", [this](bool on) { m_core.soundSettings().setRandomStartVolume(on); } },
    };
    open();
    screenshot("prefs-general.png");
    for (const Case& c : cases) {
        auto* box = window().findChild<UndoableCheckBox*>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr) << c.box;
        const bool loaded = box->isChecked();
        const int entries = window().uMgr()->index();
        // The change goes through the core's setters, not through the box, so the box can follow
        // only by being told. Both directions are tried, and the undo position has to stay where
        // it was.
        c.set(!loaded);
        EXPECT_EQ(box->isChecked(), !loaded) << c.box;
        c.set(loaded);
        EXPECT_EQ(box->isChecked(), loaded) << c.box;
        EXPECT_EQ(window().uMgr()->index(), entries) << c.box;
    }
}

TEST_F(PrefsWindowTest, UndoLimitChoiceReachesOpenWindowsOnlyWhenTheUsersIs)
{
    UndoTools::theUndoLimit = 30;
    open();
    EXPECT_EQ(window().uMgr()->undoLimit(), 30);
    // Two limits are in play: the program-wide theUndoLimit and the one this window's own undo
    // list holds. Row 7 set by the program changes the first to 70 and leaves the second at 30.
    // Undoing and redoing a user's choice changes both, to 70 and then to 0.
    window().UndoLimitButton->SetValueNoUndo(7);
    EXPECT_EQ(UndoTools::theUndoLimit, 70);
    EXPECT_EQ(window().uMgr()->undoLimit(), 30);
    // The user's choice, as its undo replays it.
    window().UndoLimitButton->setMenuValue(0);
    // The choice is itself an entry in the list whose limit it changes, and it must still be there
    // to be undone.
    EXPECT_EQ(undoText(), "Undo Number of Undo Levels Selection");
    window().EditUndoAction();
    EXPECT_EQ(UndoTools::theUndoLimit, 70);
    EXPECT_EQ(window().uMgr()->undoLimit(), 70);
    window().EditRedoAction();
    EXPECT_EQ(UndoTools::theUndoLimit, 0);
    EXPECT_EQ(window().uMgr()->undoLimit(), 0);
}

TEST_F(PrefsWindowTest, ChimesArrangementIsRecordedByItsGroupAndOddValuesAreLimited)
{
    ChimeWindowSettings::ChimeArrangement = 5;
    open();
    EXPECT_TRUE(window().ChimesArrangementRadioButton[1]->isChecked());
    EXPECT_EQ(ChimeWindowSettings::ChimeArrangement, 1);
    window().PagePanel1->setCurrentIndex(2);
    // The arrangement buttons are on page 2, which has to be in front before the click. The click
    // is aimed 5 pixels from the left edge at half height, to land on the button's mark.
    QTest::mouseClick(window().ChimesArrangementRadioButton[0], Qt::LeftButton,
        {}, QPoint(5, window().ChimesArrangementRadioButton[0]->height() / 2));
    EXPECT_EQ(ChimeWindowSettings::ChimeArrangement, 0);
    EXPECT_EQ(undoText(), "Undo Chimes Arrangement Radio Button");
    window().EditUndoAction();
    EXPECT_EQ(ChimeWindowSettings::ChimeArrangement, 1);
    EXPECT_TRUE(window().ChimesArrangementRadioButton[1]->isChecked());
}

// Moving the slider already changes the engine's SoundfileMaxSize; what waits for the button is
// the moodFileChanged signal. The button is enabled by a change of the limit and goes off again
// once pressed, so one change gives one signal.
TEST_F(PrefsWindowTest, SoundfileLimitActsOnlyWhenUpdateIsPressed)
{
    QSignalSpy saves(&m_core.libraryEvents(), &LibraryEvents::moodFileChanged);
    open();
    EXPECT_FALSE(window().UpdateSoundfilesButton->IsEnabled());
    window().SoundfileMaxSizeSuperSlider->setValue(0);
    EXPECT_EQ(window().SoundfileMaxSizeSuperSlider->model().Label, "Maximum Soundfile Size (No size limit)");
    EXPECT_EQ(m_core.engine().soundfiles.SoundfileMaxSize, 0);
    EXPECT_TRUE(window().UpdateSoundfilesButton->IsEnabled());
    EXPECT_EQ(saves.count(), 0);
    window().UpdateSoundfilesButton->click();
    EXPECT_EQ(saves.count(), 1);
    EXPECT_FALSE(window().UpdateSoundfilesButton->IsEnabled());
}

// The opacity reaches the program's windows that are open, the recording
// window among them; the mini controller keeps its own.
TEST_F(PrefsWindowTest, OpacityReachesTheOpenWindows)
{
    using WindowToggles::ProgramWindow;
    QWidget record;
    QWidget mini;
    // Both slots hand out widgets that live on this test's stack. They are therefore emptied again
    // at the end, before the widgets go.
    WindowToggles::setWindowSlot(ProgramWindow::RecordWindow, { [&record] { return &record; }, {}, {} });
    WindowToggles::setWindowSlot(ProgramWindow::MiniController, { [&mini] { return &mini; }, {}, {} });
    open();
    window().WindowTransparencySuperSlider->setValue(60);
    EXPECT_NEAR(record.windowOpacity(), 0.6, 0.01);
    EXPECT_NEAR(mini.windowOpacity(), 1.0, 0.01);
    WindowToggles::setWindowSlot(ProgramWindow::RecordWindow, {});
    WindowToggles::setWindowSlot(ProgramWindow::MiniController, {});
}

// On a dark scheme the sliders' captions and scales take the scheme's text
// colour, as the page's labels do, though the form draws them black
// ("Window Opacity (100%)" on the Windows page among them).
TEST_F(PrefsWindowTest, SliderCaptionsFollowTheSchemeOnADarkWindow)
{
    WinSchemes::Set(15); // "TwiNight": window 0001CD, user text colour FFFF00
    PrefsWindowSettings::PrefsTabNum = 1;
    open();
    const QColor text(0xFF, 0xFF, 0x00);
    ASSERT_EQ(WindowRecolouring::BackColor(&window()), QColor(0x00, 0x01, 0xCD));
    // The page's labels ("# of Undo levels:").
    const QLabel* label = window().findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->palette().color(QPalette::WindowText), text);
    const QList<UndoableSuperSlider*> sliders = window().findChildren<UndoableSuperSlider*>();
    ASSERT_GE(sliders.size(), 8);
    for (const UndoableSuperSlider* slider : sliders) {
        if (slider->isEnabled()) {
            EXPECT_EQ(slider->myTextColor(), text) << slider->objectName().toStdString();
        }
    }
    UndoableSuperSlider* opacity = window().WindowTransparencySuperSlider;
    ASSERT_TRUE(opacity->isVisible());
    // Grabs the top 14 rows of pixels, where the caption is drawn, and counts those that have
    // exactly the text colour. Smoothed edges of letters are mixed with the background and don't
    // match, so the test asks for a small count and not for a share of the area.
    const QImage caption = opacity->grab(QRect(0, 0, opacity->width(), 14)).toImage();
    int inked = 0;
    for (int y = 0; y < caption.height(); ++y)
        for (int x = 0; x < caption.width(); ++x)
            inked += QColor(caption.pixel(x, y)) == text ? 1 : 0;
    EXPECT_GT(inked, 10);
    screenshot("prefs-windows-dark-scheme.png");
}

TEST_F(PrefsWindowTest, SleepWakeSwitchGoesThroughItsCheck)
{
    std::vector<bool> asked;
    // Collects each wakeCheckAsked signal. The user's click sends one with true; setting the box
    // back from the program must send none, otherwise the refusal would start the check a second
    // time.
    QObject::connect(&window(), &PrefsWindow::wakeCheckAsked, &window(), [&asked](bool on) { asked.push_back(on); });
    open();
    window().PagePanel1->setCurrentIndex(4);
    QTest::mouseClick(window().sleepWakeComputerCheck, Qt::LeftButton);
    EXPECT_EQ(asked, std::vector<bool> { true });
    // The check refused (cancelled): the box is set back by the program, silently.
    window().sleepWakeComputerCheck->setChecked(false);
    EXPECT_EQ(asked, std::vector<bool> { true });
    EXPECT_EQ(window().sleepWakeFadeTime->model().showValue, true);
    EXPECT_EQ(window().sleepWakeFadeTime->model().units, " sec");
}

// ---- Synthesizers ------------------------------------------------------------------------

TEST_F(PrefsWindowTest, SynthListMarksTheSynthesizerThatPlays)
{
    // Two entries share a name that holds a control character. The mark therefore can't go by
    // name, and the character has to come out as the visible text \x01.
    const QString withControl = QStringLiteral("Strings") + QChar(1) + QStringLiteral("Bank");
    MoodSound::synthNames = { QStringLiteral("FluidSynth GM (TimGM6mb)"), withControl, withControl };
    MoodSound::NumSynths = 3;
    // synthNum counts from 1 and the rows from 0: number 2 is row 1, and row 2 shows "3". The 9
    // used further down is past the three rows, so ListIndex becomes -1.
    MoodSound::synthNum = 2;
    PrefsWindowSettings::PrefsTabNum = 3;
    open();
    ListboxPlus* list = window().SynthListbox;
    ASSERT_EQ(list->RowCount(), 3);
    EXPECT_EQ(list->Heading(1), "Synth #");
    EXPECT_EQ(list->Cell(1, 0), QStringLiteral(" \u2794"));
    EXPECT_EQ(list->Cell(0, 0), " ");
    EXPECT_EQ(list->Cell(2, 1), "3");
    EXPECT_EQ(list->Cell(1, 2), "Strings\\x01Bank");
    EXPECT_EQ(list->ListIndex(), 1);
    // Without a running engine nothing loads: the mark stays with the sound.
    window().UpdateSynthListbox(2);
    EXPECT_EQ(list->Cell(2, 0), " ");
    EXPECT_EQ(list->Cell(1, 0), QStringLiteral(" \u2794"));
    // A number that names no row marks and selects none.
    MoodSound::synthNum = 9;
    window().SetupSynthListbox();
    EXPECT_EQ(list->ListIndex(), -1);
    MoodSound::resetSynthState();
}

// A synthesizer whose bank loads in the background may fail after the list
// marked it: the engine's event reaches the open window through the core,
// which says the synth can't be loaded and marks the one that plays instead.
TEST_F(PrefsWindowTest, ASynthThatFailsLaterIsToldAndTheListMarksTheOneThatPlays)
{
    MoodSound::synthNames = { QStringLiteral("FluidSynth GM (TimGM6mb)"), QStringLiteral("Late Bank") };
    MoodSound::NumSynths = 2;
    MoodSound::synthNum = 2;
    PrefsWindowSettings::PrefsTabNum = 3;
    open();
    ListboxPlus* list = window().SynthListbox;
    ASSERT_EQ(list->RowCount(), 2);
    ASSERT_EQ(list->Cell(1, 0), QStringLiteral(" \u2794"));

    // What the engine does when the bank fails: the built-in one takes its place.
    MoodSound::synthNum = 1;
    QSignalSpy told(&m_core.soundSettings(), &SoundSettings::synthLoadFailed);
    m_core.engineHost().synthLoadFailed(2);
    EXPECT_EQ(told.count(), 1);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_TRUE(sheets[0].startsWith("Can't load the synth \"Late Bank\"")) << sheets[0].toStdString();
    EXPECT_EQ(list->Cell(0, 0), QStringLiteral(" \u2794"));
    EXPECT_EQ(list->Cell(1, 0), " ");

    // A closed window says nothing.
    sheets.clear();
    window().close();
    m_core.engineHost().synthLoadFailed(2);
    EXPECT_TRUE(sheets.isEmpty());
    MoodSound::resetSynthState();
}

TEST_F(PrefsWindowTest, OpenFolderOpensOnlyAnExistingFolder)
{
    QTemporaryDir dir;
    // The banks path names a plain file, so something exists there but it is no folder. That must
    // be refused with one beep and a sheet whose explanation is empty.
    const QString file = dir.filePath(QStringLiteral("Banks"));
    QFile notAFolder(file);
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    Synthesizers::setBanksFolder(file);
    open();
    QSignalSpy beeps(&window(), &PrefsWindow::beeped);
    window().ShowSynthsFolderButton->click();
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_TRUE(sheets.contains(QStringLiteral("Folder not found...|")));
    Synthesizers::restoreDefaultFolders();
}

using SoundFontWriter::riffBank;
using SoundFontWriter::riffChunk;

// The banks folder in a temporary folder (not made yet) and files to add.
struct BankFolder {
    // dir is made before this body runs, so banks() already has its path, though dir is declared
    // last. The Banks folder itself is only named here; adding a file makes it.
    BankFolder() { Synthesizers::setBanksFolder(banks()); }
    ~BankFolder()
    {
        // Puts back the folder, the registered banks and the list of failed ones, which would
        // otherwise reach the next test. This body runs before dir is destroyed.
        Synthesizers::restoreDefaultFolders();
        Synthesizers::setRegisteredDevices({});
        Synthesizers::forgetFailedBanks();
    }
    QString banks() const { return dir.filePath(QStringLiteral("Banks")); }
    // Writes the bytes into the temporary folder, beside Banks and not in it, so a file made here
    // still has to be added. The path is returned even when the file couldn't be opened.
    QString file(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

struct CapturingChooser : FileChooser {
    // Answers at once with the prepared paths and keeps each request, so a test can check
    // afterwards what the dialog would have been asked.
    QStringList choose(const FileRequest& request) override
    {
        requests.push_back(request);
        return answer;
    }
    std::vector<FileRequest> requests;
    QStringList answer;
};

TEST_F(PrefsWindowTest, AddingChecksEachFileByWhatItHolds)
{
    BankFolder folder;
    QByteArray cut = riffBank("sfbk", "Cut Bank");
    cut[5] = char(cut[5] + 1); // its header claims 256 bytes more than it holds
    const QString good = folder.file(QStringLiteral("Good.sf2"), riffBank("sfbk", "Good Bank"));
    // Good.sf2, Cut.SF2 and Strings.dls are taken: the extension counts in either case and the
    // RIFF form type has to match. notes.sf2 has no RIFF header, bank.bin has the wrong extension
    // and wave.sf2 the form type WAVE, and each of these gets a sheet. gone.sf2 doesn't exist and
    // gets a beep only.
    const QStringList files { good, folder.file(QStringLiteral("notes.sf2"), "just some text\n"),
        folder.file(QStringLiteral("Cut.SF2"), cut), folder.file(QStringLiteral("Strings.dls"), riffBank("DLS ", "Strings")),
        folder.file(QStringLiteral("bank.bin"), riffBank("sfbk", "Hidden")), folder.dir.filePath(QStringLiteral("gone.sf2")),
        folder.file(QStringLiteral("wave.sf2"), riffChunk("RIFF", "WAVE")) };
    CapturingChooser chooser;
    chooser.answer = files;
    Choose::setChooser(&chooser);
    PrefsWindowSettings::PrefsTabNum = 3;
    open();
    QSignalSpy beeps(&window(), &PrefsWindow::beeped);
    window().AddRemoveSynthButton->PushAdd();
    // The chooser is a local of this test, so it is taken out as soon as it has answered.
    Choose::setChooser(nullptr);

    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].title, "Add Synth File");
    EXPECT_EQ(chooser.requests[0].prompt, "Select the synth file(s) to add");
    EXPECT_EQ(chooser.requests[0].kind, FileRequest::Kind::OpenSeveral);
    EXPECT_EQ(chooser.requests[0].files, FileKind::SynthBanks) << "it opens where banks were last chosen";
    EXPECT_TRUE(chooser.requests[0].nameFilters.isEmpty()) << "every file is offered";
    const QString tail = QStringLiteral(" is not a valid synthesizer file. The file should have a .DLS or .SF2 extension");
    EXPECT_EQ(sheets,
        (QStringList { "Synthesizer file error|\"notes.sf2\"" + tail, "Synthesizer file error|\"bank.bin\"" + tail,
            "Synthesizer file error|\"wave.sf2\"" + tail }));
    EXPECT_EQ(beeps.count(), 4) << "three refusals and the missing file";
    // The banks folder was made; the banks are listed in file-name order.
    EXPECT_EQ(QDir(folder.banks()).entryList(QDir::Files),
        (QStringList { "Cut.SF2", "Good.sf2", "Strings.dls" }));
    ListboxPlus* list = window().SynthListbox;
    ASSERT_EQ(list->RowCount(), 4);
    EXPECT_EQ(list->Cell(1, 2), "Cut Bank");
    EXPECT_EQ(list->Cell(2, 2), "Good Bank");
    EXPECT_EQ(list->Cell(3, 2), "Strings\\x00") << "a DLS name keeps its stored NUL, shown escaped";
    EXPECT_TRUE(QFile::exists(good)) << "the original stays where it was";

    // The damaged bank is listed but never chosen.
    sheets.clear();
    window().UpdateSynthListbox(1);
    // Row 1 is the cut bank. The choice is refused, so number 1 stays chosen and the mark stays in
    // row 0.
    EXPECT_EQ(MoodSound::synthNum, 1);
    EXPECT_EQ(list->Cell(0, 0), QStringLiteral(" \u2794"));
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_TRUE(sheets[0].startsWith("Can't load the synth \"Cut Bank\"")) << sheets[0].toStdString();

    // A second copy of a file is reported, and the bank already there stays.
    sheets.clear();
    window().AddSynth({ good });
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_TRUE(sheets[0].startsWith("Can't add the synth file \"Good.sf2\"|")) << sheets[0].toStdString();
    EXPECT_EQ(list->RowCount(), 4);
    screenshot("prefs-synths-banks.png");
}

TEST_F(PrefsWindowTest, DeletingRemovesEachRowsOwnFileAndKeepsTheBankInUse)
{
    BankFolder folder;
    // Two banks under one name: the row, not the name, says which file goes.
    window().AddSynth({ folder.file(QStringLiteral("a.sf2"), riffBank("sfbk", "Twin")),
        folder.file(QStringLiteral("b.sf2"), riffBank("sfbk", "Twin")),
        folder.file(QStringLiteral("c.sf2"), riffBank("sfbk", "Third")) });
    MoodSound::synthNum = 3; // b.sf2 plays
    PrefsWindowSettings::PrefsTabNum = 3;
    open();
    ListboxPlus* list = window().SynthListbox;
    // Row 0 is the first synth, followed by a.sf2, b.sf2 and c.sf2, and synthNum is one more than
    // the row. Row 0 in a selection blocks the whole request, so a.sf2 in row 1 stays as well.
    ASSERT_EQ(list->RowCount(), 4);
    QSignalSpy saves(&m_core.libraryEvents(), &LibraryEvents::moodFileChanged);

    // The first synth cannot go, alone or with others: nothing is deleted.
    window().DeleteSynth({ 0, 1 });
    EXPECT_EQ(sheets, QStringList { "You CAN'T DELETE the QuickTime Synth!|This can NOT be undone!" });
    EXPECT_EQ(QDir(folder.banks()).entryList(QDir::Files).size(), 3);
    // Cancelled: nothing either.
    sheets.clear();
    // 0 is taken as a no here, while the 1 set below confirms.
    sheetAnswer = 0;
    window().DeleteSynth({ 1, 3 });
    EXPECT_EQ(sheets, QStringList { "Are You SURE you want to DELETE the 2 highlighted Synths?|This can NOT be undone!" });
    EXPECT_EQ(QDir(folder.banks()).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(saves.count(), 0);

    // a.sf2 goes; the bank in use is found again by its file and keeps playing.
    sheets.clear();
    sheetAnswer = 1;
    window().DeleteSynth({ 1 });
    EXPECT_EQ(sheets, QStringList { "Are you SURE you want to DELETE\n\"Twin\" ?|This can NOT be undone!" });
    EXPECT_EQ(QDir(folder.banks()).entryList(QDir::Files), (QStringList { "b.sf2", "c.sf2" }));
    // With a.sf2 gone b.sf2 moves from row 2 to row 1, so its number falls from 3 to 2. Keeping 3
    // would have switched to c.sf2.
    EXPECT_EQ(MoodSound::synthNum, 2);
    EXPECT_EQ(list->Cell(1, 0), QStringLiteral(" \u2794"));
    EXPECT_EQ(saves.count(), 1);

    // Deleting the bank in use falls back to the first synth, marked, and saved.
    window().DeleteSynth({ 1 });
    EXPECT_EQ(QDir(folder.banks()).entryList(QDir::Files), QStringList { "c.sf2" });
    EXPECT_EQ(MoodSound::synthNum, 1);
    EXPECT_EQ(list->Cell(0, 0), QStringLiteral(" \u2794"));
    EXPECT_EQ(list->ListIndex(), 0);
    EXPECT_EQ(saves.count(), 2);

    // Delete in the list deletes the selection; outside the list it does nothing.
    sheets.clear();
    list->setListIndex(1);
    list->setFocus();
    // c.sf2 has moved up to row 1, which is selected; the key goes to the list because it has the
    // focus.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(QDir(folder.banks()).entryList(QDir::Files), QStringList());
    window().setFocus();
    window().AddRemoveSynthButton->PushRemove();
    EXPECT_EQ(sheets.size(), 1) << "only the one question from the list";
}

// The built-in font, damaged past its preset headers, fails on the loader
// thread after the list chose it over the bank that plays: the bank plays on,
// the program says it can't load the MIDI synth, the open window says which
// synth failed, and the list marks the bank, the synth that plays.
TEST_F(PrefsWindowTest, ABuiltInSynthThatFailsOnASwitchLeavesTheMarkOnTheBankThatPlays)
{
    BankFolder folder;
    const QString fonts = folder.dir.filePath(QStringLiteral("fonts"));
    ASSERT_TRUE(QDir().mkpath(fonts));
    const QString font = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
    // Two fonts are set up: the search folder for the built-in one holds a damaged copy, while
    // good.sf2 in the banks folder is a link to the intact font. The test needs that font to be
    // installed at the path above.
    ASSERT_TRUE(SoundFontWriter::writeDamagedCopy(font, fonts + QStringLiteral("/TimGM6mb.sf2")));
    Synthesizers::setSoundFontFolders({ fonts });
    ASSERT_TRUE(QDir().mkpath(folder.banks()));
    ASSERT_TRUE(QFile::link(font, folder.banks() + QStringLiteral("/good.sf2")));
    QStringList errors;
    ErrorReporter::setPresenter([&errors](const QString&, const QString& message) { errors << message; });
    Mood::Set.redim(1, 81);
    for (int i = 0; i < 3; ++i)
        Mood::Set(0, i) = 15 + i;
    Mood::Num = 0;
    AudioEngine audio;
    QTNotePlayer player;
    player.setEngine(&audio);
    m_core.engine().setNotePlayer(&player);
    // Loaded before loads are deferred, so bank number 2 is in use when the window opens. After
    // deferBankLoads a load stays pending until the test finishes it, which gives a fixed moment
    // between choosing and failing.
    ASSERT_EQ(m_core.soundSettings().loadSynth(2), 2);
    audio.deferBankLoads({});
    PrefsWindowSettings::PrefsTabNum = 3;
    open();
    ListboxPlus* list = window().SynthListbox;
    ASSERT_EQ(list->RowCount(), 2);
    EXPECT_EQ(list->Cell(1, 0), QStringLiteral(" \u2794"));

    window().UpdateSynthListbox(0);
    EXPECT_EQ(list->Cell(0, 0), QStringLiteral(" \u2794")) << "chosen while its font loads";
    EXPECT_TRUE(sheets.isEmpty());
    // finishBankLoad lets the pending load come to its end, and BankLoadEnded then passes the
    // outcome on. Only after both can the error, the sheet and the moved mark be expected; the
    // number is 2 again, which is row 1.
    audio.finishBankLoad();
    Synthesizers::BankLoadEnded(m_core.engine(), player);
    EXPECT_EQ(errors, QStringList { QStringLiteral("We can't load the MIDI synth") });
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_TRUE(sheets[0].startsWith("Can't load the synth \"FluidSynth GM (TimGM6mb)\"")) << sheets[0].toStdString();
    EXPECT_EQ(m_core.soundSettings().synthNum(), 2);
    EXPECT_EQ(list->Cell(1, 0), QStringLiteral(" \u2794"));
    EXPECT_EQ(list->Cell(0, 0), " ");
    EXPECT_EQ(QString::fromStdString(audio.bankPath()), folder.banks() + QStringLiteral("/good.sf2"));

    // The engine and the error presenter refer to locals of this test, player and errors, so both
    // links are cut before those go.
    m_core.engine().setNotePlayer(nullptr);
    ErrorReporter::resetForTests();
    MoodSound::resetSynthState();
    Mood::resetModuleState();
}

// Edit > Clear chosen from the menu bar goes down the program's command chain
// and reaches the synthesizer list while it has the focus, as Delete there does.
TEST_F(PrefsWindowTest, TheMenuBarsClearDeletesTheSynthsOfTheFocusedList)
{
    // The end of the command chain. It notes which commands reach it and returns false, meaning
    // not carried out, so a dispatch that returns false shows that nothing before it took the
    // command either.
    struct Application : MenuCommandTarget {
        QStringList reached;
        bool MenuAction(const QString& name, int) override
        {
            reached.append(name);
            return false;
        }
        void EnableMenuItems(MenuItemStates&) override { }
    } application;
    MenuBars::SharedActions actions;
    MenuDispatcher dispatcher(actions, application);

    BankFolder folder;
    window().AddSynth({ folder.file(QStringLiteral("a.sf2"), riffBank("sfbk", "Alpha")) });
    PrefsWindowSettings::PrefsTabNum = 3;
    open();
    window().activateWindow();
    // Keyboard focus inside a window counts only while that window is active, so this has to be
    // reached before setFocus is used to steer the command.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    ListboxPlus* list = window().SynthListbox;
    ASSERT_EQ(list->RowCount(), 2);
    list->setListIndex(1);

    // Elsewhere in the window Clear passes on to the application.
    window().setFocus();
    // refresh is called after each change of focus, before the items are read or triggered, so
    // that their enabled state belongs to the present focus.
    dispatcher.refresh();
    EXPECT_FALSE(dispatcher.dispatch(QStringLiteral("EditClear"), 0));
    EXPECT_EQ(application.reached, QStringList { "EditClear" });
    EXPECT_TRUE(sheets.isEmpty());

    list->setFocus();
    dispatcher.refresh();
    EXPECT_TRUE(actions.item(QStringLiteral("EditClear"), 0)->isEnabled());
    // Two menu items share the name EditClear, told apart by the index; both must be enabled.
    EXPECT_TRUE(actions.item(QStringLiteral("EditClear"), 1)->isEnabled());
    actions.item(QStringLiteral("EditClear"), 0)->trigger();
    EXPECT_EQ(sheets, QStringList { "Are you SURE you want to DELETE\n\"Alpha\" ?|This can NOT be undone!" });
    EXPECT_EQ(QDir(folder.banks()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(application.reached.size(), 1) << "the window carried it out";
    // Other commands still pass on.
    EXPECT_FALSE(dispatcher.dispatch(QStringLiteral("EditCopy")));
}

TEST_F(PrefsWindowTest, ChoosingARowOrASynthIsUndoneAndMarksTheMoodFile)
{
    BankFolder folder;
    window().AddSynth({ folder.file(QStringLiteral("a.sf2"), riffBank("sfbk", "Alpha")) });
    PrefsWindowSettings::PrefsTabNum = 3;
    open();
    UndoableListboxPlus* list = window().SynthListbox;
    ASSERT_EQ(list->RowCount(), 2);
    EXPECT_EQ(undoText(), "Can't Undo") << "filling the list records nothing";
    // The click is sent to the viewport, the part of a Qt item view that receives the mouse, at
    // the centre of row 1, column 2.
    const QPoint row1 = list->visualRect(list->model()->index(1, 2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1);
    EXPECT_EQ(list->ListIndex(), 1);
    EXPECT_EQ(undoText(), "Undo Synth Row Select");
    EXPECT_TRUE(PendingSaves::SaveMoods) << "the synth in use belongs to the mood file";
    window().EditUndoAction();
    EXPECT_EQ(list->ListIndex(), 0);
    // A single click selects a row and a double click chooses the synthesizer; they leave entries
    // with different names.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row1);
    EXPECT_EQ(undoText(), "Undo Synth Selection");
}

// ---- Colour schemes ----------------------------------------------------------------------

TEST_F(PrefsWindowTest, SchemeMenuFollowsTheTableAndSurvivesBadState)
{
    // 50 is past the 20 schemes and is brought to the last row, 19.
    WinSchemes::Current = 50;
    open();
    EXPECT_EQ(window().ColorSchemeMenu->count(), 20);
    EXPECT_EQ(window().ColorSchemeMenu->currentIndex(), 19);
    EXPECT_EQ(WinSchemes::Current, 19);
    m_window.reset();
    // The table keeps its columns and loses its rows. The editing switch is stored as on, yet the
    // box must come up unchecked and disabled, and Remove must leave the row count at 0.
    WinSchemes::Colors.redim(0, WinSchemes::kLastColumn + 1);
    WinSchemes::AllowColorSchemeEditing = true;
    open();
    EXPECT_EQ(window().ColorSchemeMenu->count(), 0);
    EXPECT_FALSE(window().AllowColorSchemeEditingCheck->isChecked());
    EXPECT_FALSE(window().AllowColorSchemeEditingCheck->isEnabled());
    window().AddRemoveSchemeButtons->PushRemove();
    EXPECT_EQ(WinSchemes::Colors.rows(), 0);
}

TEST_F(PrefsWindowTest, SwatchesFollowTheEditingSwitchAndTheTextOption)
{
    WinSchemes::AllowColorSchemeEditing = false;
    // useBWtextOnly gives option 1; clicking option 2 turns it off and useUserTextColorOnly on.
    // The swatch with index 3 is enabled only when both editing and option 2 are on.
    WinSchemes::useUserTextColorOnly = false;
    WinSchemes::useBWtextOnly = true;
    open();
    EXPECT_EQ(window().textColorOptionValue(), 1);
    for (UndoableColorCanvas* s : window().SchemeColorCanvas)
        EXPECT_FALSE(s->IsEnabled());
    EXPECT_FALSE(window().EditSchemeNameButton->IsEnabled());
    window().PagePanel1->setCurrentIndex(1);
    QTest::mouseClick(window().AllowColorSchemeEditingCheck, Qt::LeftButton);
    EXPECT_TRUE(WinSchemes::AllowColorSchemeEditing);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(window().SchemeColorCanvas.at(size_t(i))->IsEnabled()) << i;
    EXPECT_FALSE(window().SchemeColorCanvas[3]->IsEnabled());
    QTest::mouseClick(window().TextColorOptions[2], Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(WinSchemes::useUserTextColorOnly);
    EXPECT_FALSE(WinSchemes::useBWtextOnly);
    EXPECT_TRUE(window().SchemeColorCanvas[3]->IsEnabled());
    // The undo text names the option that was selected before.
    EXPECT_EQ(undoText(), "Undo Monochrome text/symbol color Radio Button");
    window().EditUndoAction();
    EXPECT_TRUE(WinSchemes::useBWtextOnly);
    EXPECT_FALSE(window().SchemeColorCanvas[3]->IsEnabled());
}

// The colour panel a swatch opens belongs to the preferences: a window of
// its own whose parent is that window, which it opens over and stays above.
TEST_F(PrefsWindowTest, ASwatchOpensTheColourPanelAsAWindowOfThePreferences)
{
    WinSchemes::AllowColorSchemeEditing = true;
    open();
    window().PagePanel1->setCurrentIndex(1);
    QTest::mouseClick(window().SchemeColorCanvas[1], Qt::LeftButton);
    QColorDialog* panel = NSColorPanel::PanelRef();
    ASSERT_TRUE(NSColorPanel::Visible());
    EXPECT_TRUE(panel->isWindow());
    EXPECT_EQ(panel->parentWidget(), &window());
    NSColorPanel::Close();
}

TEST_F(PrefsWindowTest, OneSwatchClickIsOneUndoStepHoweverManyColoursArePicked)
{
    WinSchemes::AllowColorSchemeEditing = true;
    open();
    window().PagePanel1->setCurrentIndex(1);
    UndoableColorCanvas* background = window().SchemeColorCanvas[0];
    const QColor before = WinSchemes::CurrentColors[0];
    ASSERT_TRUE(background->isEnabled());
    ASSERT_TRUE(background->isVisible());
    QSignalSpy modified(background, &UndoableColorCanvas::Modified);
    QTest::mouseClick(background, Qt::LeftButton);
    ASSERT_EQ(modified.count(), 1);
    EXPECT_EQ(undoText(), "Undo Window Background Color");
    EXPECT_EQ(window().ColorObserver->ColorCanvasNumber, 0);
    // A click by itself picks nothing: it chooses which colour the panel edits, number 0, and
    // ColorsChanged stays false until the first pick.
    EXPECT_FALSE(WinSchemes::ColorsChanged);
    for (const QColor& c : { QColor(10, 20, 30), QColor(200, 100, 50), QColor(1, 2, 3) })
        NSColorPanel::SetSelectedColor(c);
    EXPECT_EQ(WinSchemes::CurrentColors[0], QColor(1, 2, 3));
    EXPECT_TRUE(WinSchemes::ColorsChanged);
    // The menu text names the step already, but the undo list has not moved while the panel is
    // open: three picks leave the index at 0. The single undo after closing goes from (1, 2, 3)
    // straight to the colour before the click.
    EXPECT_EQ(window().uMgr()->index(), 0);
    NSColorPanel::Close();
    window().EditUndoAction();
    EXPECT_EQ(WinSchemes::CurrentColors[0], before);
    EXPECT_EQ(background->myColor, before);
    EXPECT_FALSE(NSColorPanel::Visible());
    window().EditRedoAction();
    EXPECT_EQ(WinSchemes::CurrentColors[0], QColor(1, 2, 3));
}

TEST_F(PrefsWindowTest, EditsGoToTheSchemeThatWasCurrentWhenAnotherIsChosen)
{
    WinSchemes::AllowColorSchemeEditing = true;
    open();
    const QColor second = WinSchemes::CellColour(1, 1);
    // The observer is handed a colour directly, without the panel. ColorCanvasNumber 0 is the
    // first colour, kept in CurrentColors[0] while it is edited and in column 1 of the table once
    // stored.
    window().ColorObserver->ColorCanvasNumber = 0;
    window().ColorObserver->CallColorChangedEvent(QColor(9, 9, 9));
    // Marks the index change that follows as the user's, which the undo entry checked below
    // depends on.
    window().ColorSchemeMenu->userClicked = true;
    window().ColorSchemeMenu->setCurrentIndex(1);
    // The edit (9, 9, 9) has to be stored in row 0 before row 1 becomes current. In the other
    // order it would land in row 1.
    EXPECT_EQ(WinSchemes::CellColour(0, 1), QColor(9, 9, 9));
    EXPECT_EQ(WinSchemes::CellColour(1, 1), second);
    EXPECT_EQ(WinSchemes::CurrentColors[0], second);
    EXPECT_EQ(undoText(), "Undo Color Scheme Selection");
    window().EditUndoAction();
    EXPECT_EQ(WinSchemes::Current, 0);
    EXPECT_EQ(WinSchemes::CurrentColors[0], QColor(9, 9, 9));
    // Closing after an edit stores it in the current scheme.
    window().ColorObserver->CallColorChangedEvent(QColor(7, 7, 7));
    window().close();
    EXPECT_EQ(WinSchemes::CellColour(0, 1), QColor(7, 7, 7));
    EXPECT_FALSE(WinSchemes::ColorsChanged);
}

TEST_F(PrefsWindowTest, AddingReplacesASchemeOfTheSameNameOrInsertsAfterTheSelection)
{
    WinSchemes::AllowColorSchemeEditing = true;
    open();
    const QString third = schemeName(2);
    window().ColorSchemeMenu->setCurrentIndex(2);
    window().ColorObserver->CallColorChangedEvent(QColor(1, 1, 1));
    nameAnswer = QStringLiteral("Mine");
    window().AddRemoveSchemeButtons->PushAdd();
    // 20 schemes and one inserted after the selected row 2 give 21, the new one in row 3. The
    // unsaved colour goes with the new name: row 3 gets (1, 1, 1) and row 2 does not.
    EXPECT_EQ(WinSchemes::Colors.rows(), 21);
    EXPECT_EQ(schemeName(3), "Mine");
    EXPECT_EQ(schemeName(2), third);
    EXPECT_EQ(WinSchemes::Current, 3);
    EXPECT_EQ(window().ColorSchemeMenu->currentIndex(), 3);
    EXPECT_EQ(WinSchemes::CellColour(3, 1), QColor(1, 1, 1));
    EXPECT_NE(WinSchemes::CellColour(2, 1), QColor(1, 1, 1));
    EXPECT_EQ(prefsWrites, 1);

    window().ColorObserver->CallColorChangedEvent(QColor(2, 2, 2));
    window().ColorSchemeMenu->setCurrentIndex(0);
    nameAnswer = third;
    window().AddRemoveSchemeButtons->PushAdd();
    // The name is already that of row 2, so no row is added; that row becomes current although row
    // 0 was selected.
    EXPECT_EQ(WinSchemes::Colors.rows(), 21);
    EXPECT_EQ(WinSchemes::Current, 2);
    EXPECT_EQ(schemeName(2), third);

    // Cancelled: nothing changes.
    nameAnswer.clear();
    window().AddRemoveSchemeButtons->PushAdd();
    EXPECT_EQ(WinSchemes::Colors.rows(), 21);
    EXPECT_EQ(prefsWrites, 2);
}

TEST_F(PrefsWindowTest, RemovingAndRestoringAskFirstAndKeepTheCurrentSchemeInRange)
{
    WinSchemes::AllowColorSchemeEditing = true;
    open();
    const QString first = schemeName(0);
    const QString second = schemeName(1);
    window().ColorSchemeMenu->setCurrentIndex(0);
    // 2 is taken as a no: the question is recorded and the table keeps its 20 rows.
    sheetAnswer = 2;
    window().AddRemoveSchemeButtons->PushRemove();
    EXPECT_EQ(WinSchemes::Colors.rows(), 20);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0], QStringLiteral("Are You SURE you want to DELETE the Scheme \"%1\" ?|This can NOT be undone!")
                             .arg(first));
    sheetAnswer = 1;
    window().AddRemoveSchemeButtons->PushRemove();
    EXPECT_EQ(WinSchemes::Colors.rows(), 19);
    EXPECT_EQ(schemeName(0), second);
    // Row 0 was current and there is none before it, so the index stays at 0 and now names the
    // next scheme. Removing row 5 further down moves to the row before it, 4.
    EXPECT_EQ(WinSchemes::Current, 0);
    window().ColorSchemeMenu->setCurrentIndex(5);
    const QString fifth = schemeName(4);
    // With AskFirst off no sheet is shown (the presenter is never asked).
    myMsg::AskFirst = false;
    sheets.clear();
    window().AddRemoveSchemeButtons->PushRemove();
    EXPECT_TRUE(sheets.isEmpty());
    EXPECT_EQ(WinSchemes::Current, 4);
    EXPECT_EQ(schemeName(4), fifth);

    myMsg::AskFirst = true;
    window().RestoreColorSchemesButton->click();
    EXPECT_EQ(sheets.last(),
        "Are You SURE you want to RESTORE the ORIGINAL Schemes ?|ALL OTHER Schemes will be DELETED!");
    EXPECT_EQ(WinSchemes::Colors.rows(), 20);
    EXPECT_EQ(WinSchemes::Current, 0);
    EXPECT_EQ(schemeName(0), first);
    EXPECT_EQ(window().ColorSchemeMenu->count(), 20);
    // Two removals and one restore; the refused removal wrote nothing.
    EXPECT_EQ(prefsWrites, 3);

    // A single scheme left: a beep and nothing removed.
    WinSchemes::Colors.redim(1, WinSchemes::kLastColumn + 1);
    // The table was changed without the window, so the menu has to be filled again before Remove
    // is pressed.
    window().SetupWindowSchemeMenu();
    QSignalSpy beeps(&window(), &PrefsWindow::beeped);
    window().AddRemoveSchemeButtons->PushRemove();
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(WinSchemes::Colors.rows(), 1);
}

TEST_F(PrefsWindowTest, ASchemeFileWithABadHeaderChangesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bad.schm"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("NotASchemeFile\n1\n");
    file.close();
    // Takes the place of the file dialog. path is captured by reference, so it has to live as long
    // as this hook may be called.
    window().chooseSchemeFile = [&path](bool) { return path; };
    ScriptedAsker asker;
    open();
    const QString first = schemeName(0);
    window().LoadSaveSchemesButton[0]->click();
    ASSERT_EQ(asker.questions.size(), 1u);
    EXPECT_EQ(asker.questions[0].message, "'Bad.schm' is not a valid Color Scheme file");
    EXPECT_EQ(asker.questions[0].defaultCaption, "grumble");
    EXPECT_EQ(asker.questions[0].style, Ask::kCautionOk);
    EXPECT_TRUE(asker.questions[0].sheet);
    // The question keeps only an untyped address. Casting to QWidget first makes sure that the
    // address of that same base is compared, as a base's address may differ from the object's.
    EXPECT_EQ(asker.questions[0].window, static_cast<const void*>(static_cast<QWidget*>(&window())));
    EXPECT_EQ(WinSchemes::Colors.rows(), 20);
    EXPECT_EQ(schemeName(0), first);

    // A good file written by Save loads back in its place and adds after the table.
    const QString good = dir.filePath(QStringLiteral("Good.schm"));
    window().chooseSchemeFile = [&good](bool) { return good; };
    window().LoadSaveSchemesButton[2]->click();
    ASSERT_TRUE(QFile::exists(good));
    window().LoadSaveSchemesButton[1]->click();
    // Save wrote 20 schemes, and adding puts them after the present 20 though the names are the
    // same, which makes 40.
    EXPECT_EQ(WinSchemes::Colors.rows(), 40);
    EXPECT_EQ(window().ColorSchemeMenu->count(), 40);
}

// ---- The scheme-name window --------------------------------------------------------------

TEST_F(PrefsWindowTest, SchemeNameWindowAcceptsANonEmptyNameAsTyped)
{
    QWidget parent;
    parent.show();
    struct Case {
        const char* proposed;
        std::function<void(ColorSchemeNameWindow&)> act;
        const char* result;
    };
    const Case cases[] = {
        { "Ocean",
            [](ColorSchemeNameWindow& w) {
                // The proposal is wholly selected: typing replaces it.
                EXPECT_EQ(w.ColorSchemeNameEditField->selectedText(), "Ocean");
                // Two spaces are a name like any other: only an empty field is refused, and
                // nothing is trimmed.
                QTest::keyClicks(w.ColorSchemeNameEditField, "  ");
                QTest::keyClick(&w, Qt::Key_Return);
            },
            "  " },
        { "Ocean", [](ColorSchemeNameWindow& w) { w.CancelButton->click(); }, "" },
        { "Ocean",
            [](ColorSchemeNameWindow& w) {
                w.ColorSchemeNameEditField->clear();
                QSignalSpy beeps(&w, &ColorSchemeNameWindow::beeped);
                // Accepting an empty field beeps and leaves the window open; it takes the second
                // accept, after typing, to end it.
                w.accept();
                EXPECT_EQ(beeps.count(), 1);
                EXPECT_TRUE(w.isVisible());
                QTest::keyClicks(w.ColorSchemeNameEditField, "Dusk");
                EXPECT_EQ(w.uMgr()->undoMenuText(), "Undo Color Scheme Name Typing");
                w.AcceptButton->click();
            },
            "Dusk" },
    };
    for (const Case& c : cases) {
        WinSchemes::tempSchemeName = QString::fromLatin1(c.proposed);
        // ask does not return until the window is closed, so the act is queued first and runs
        // inside that call's event loop. c is captured by reference, which holds because ask
        // returns before the loop moves on.
        QTimer::singleShot(0, [&c] {
            ColorSchemeNameWindow* w = ColorSchemeNameWindow::current();
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->windowTitle().remove(QStringLiteral("[*]")), "Theme Name");
            EXPECT_EQ(w->size(), QSize(350, 140));
            c.act(*w);
        });
        ColorSchemeNameWindow::ask(&parent);
        EXPECT_EQ(WinSchemes::tempSchemeName, c.result) << c.result;
    }
}

// ---- Screen readers and screenshots ------------------------------------------------------

TEST_F(PrefsWindowTest, EveryControlHasANameForScreenReaders)
{
    open();
    for (int p = 0; p < 5; ++p) {
        window().PagePanel1->setCurrentIndex(p);
        screenshot(QStringLiteral("prefs-%1.png").arg(p).toLatin1().constData());
        const QList<QWidget*> controls = window().PagePanel1->widget(p)->findChildren<QWidget*>();
        for (QWidget* control : controls) {
            // Labels are text themselves, and widgets without an object name or with Qt's "qt_"
            // prefix are inner parts of other controls, so none of these is asked for a name.
            if (qobject_cast<QLabel*>(control) != nullptr || control->objectName().isEmpty()
                || control->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
            ASSERT_NE(face, nullptr) << control->objectName().toStdString();
            const QString name = face->text(QAccessible::Name);
            EXPECT_FALSE(name.trimmed().isEmpty()) << control->objectName().toStdString();
        }
    }
}

} // namespace
