#include "../menus/popup_driver.h"
#include "accessibility_walk.h"
#include "program_rig.h"
#include "program_windows.h"
#include "state/pictures.h"
#include "state/program_folders.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using AccessibilityWalk::settle;

// Where a person right-clicks: a widget and a point in it.
struct Spot {
    QWidget* widget = nullptr;
    QPoint at;
};

// A spot of bareSpot background in area (no control of its own there), found
// from its bottom left; its middle where controls cover it all (a drawn
// window is one canvas).
Spot bareSpot(QWidget* area)
{
    for (int y = area->height() - 3; y > 2; y -= 3) {
        for (int x = 3; x < area->width() - 2; x += 3) {
            if (area->childAt(x, y) == nullptr)
                return { area, QPoint(x, y) };
        }
    }
    return { area, area->rect().center() };
}

std::function<Spot(QWidget*)> background()
{
    return [](QWidget* window) { return bareSpot(window); };
}

// The page the window's page panel shows.
std::function<Spot(QWidget*)> pageBackground()
{
    return [](QWidget* window) {
        auto* pages = window->findChild<QStackedWidget*>(QStringLiteral("PagePanel1"));
        return pages != nullptr ? bareSpot(pages->currentWidget()) : Spot {};
    };
}

// The list's top row in sight (a list may open scrolled to its highlight).
std::function<Spot(QWidget*)> listRow(const char* name)
{
    return [name](QWidget* window) {
        auto* list = window->findChild<QAbstractItemView*>(QLatin1String(name));
        if (list == nullptr || !list->isVisible())
            return Spot {};
        const QRect row = list->visualRect(list->indexAt(QPoint(list->viewport()->width() / 2, 4)));
        return Spot { list->viewport(), row.isValid() ? row.center() : list->viewport()->rect().center() };
    };
}

// A click on the toolbar's button of the item.
void clickToolbarItem(QAction* item)
{
    EXPECT_TRUE(AccessibilityWalk::clickToolbarButtonOf(item)) << "no button shows " << item->text().toStdString();
}

std::function<void(QWidget*)> editorPage(int page)
{
    return [page](QWidget* w) { clickToolbarItem(static_cast<EditMoodsWindow*>(w)->EditToolbarItem[size_t(page)]); };
}

std::function<void(QWidget*)> preferencesPage(int page)
{
    return [page](QWidget* w) { clickToolbarItem(static_cast<PrefsWindow*>(w)->PrefsToolbarItem[size_t(page)]); };
}

template <class Window>
bool isA(QWidget* w)
{
    return dynamic_cast<Window*>(w) != nullptr;
}

struct ShortcutKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

struct HelpCase {
    const char* name;
    // Pressed in turn where the keyboard is: the window's shortcut.
    std::vector<ShortcutKey> keys;
    std::function<bool(QWidget*)> front;
    // A page of the window chosen first, as its toolbar chooses it.
    std::function<void(QWidget*)> choose;
    std::function<Spot(QWidget*)> where;
    // The page of the help book and its section.
    const char* expected;
};

// Every window and list whose context menu has Help, and the part of the
// help book that tells of it.
const HelpCase kHelpCases[] = {
    { "main window", {}, isA<GlimWaver>, {}, [](QWidget* w) { return bareSpot(static_cast<GlimWaver*>(w)->content()); },
        "Main.html" },
    { "moods list", {}, isA<GlimWaver>, {}, listRow("MoodsListbox"), "Moods and Themes.html#MoodsList" },
    { "themes list", {}, isA<GlimWaver>, {}, listRow("ThemesListbox"), "Moods and Themes.html#Themes" },
    { "create a mood", { { Qt::Key_Plus, kCtrl | Qt::AltModifier } }, isA<CreateMood>, {}, background(),
        "Moods and Themes.html#MoodsList" },
    { "mood editor, instruments page", { { Qt::Key_2, kCtrl } }, isA<EditMoodsWindow>, editorPage(0),
        pageBackground(), "Mood Editing.html#Instruments" },
    { "mood editor, shared page", { { Qt::Key_2, kCtrl } }, isA<EditMoodsWindow>, editorPage(1), pageBackground(),
        "Mood Editing.html#Scales" },
    { "mood editor, soundfile page", { { Qt::Key_2, kCtrl } }, isA<EditMoodsWindow>, editorPage(2),
        pageBackground(), "Mood Editing.html#Soundfiles" },
    { "note patterns", { { Qt::Key_2, kCtrl } }, isA<EditMoodsWindow>, editorPage(1), listRow("NotePatternListbox"),
        "Mood Editing.html#Notes" },
    { "scales", { { Qt::Key_2, kCtrl } }, isA<EditMoodsWindow>, editorPage(1), listRow("ScalesListbox"),
        "Mood Editing.html#Scales" },
    { "soundfiles", { { Qt::Key_2, kCtrl } }, isA<EditMoodsWindow>, editorPage(2), listRow("SoundFileListbox"),
        "Mood Editing.html#Soundfiles" },
    { "picture window", { { Qt::Key_3, kCtrl } }, isA<SceneWindow>, {}, background(), "Pictures.html#PictureWindow" },
    { "picture list", { { Qt::Key_B, Qt::AltModifier } }, isA<SceneListWindow>, {}, listRow("ScenesListbox"),
        "Pictures.html#PictureList" },
    { "chimes", { { Qt::Key_4, kCtrl } }, isA<ChimeWindow>, {}, background(), "Chimes and Colors.html#Chimes" },
    { "colours", { { Qt::Key_5, kCtrl } }, isA<ColorWindow>, {}, background(), "Chimes and Colors.html#Colors" },
    { "audio record", { { Qt::Key_6, kCtrl } }, isA<RecordWindow>, {}, background(), "Audio Recording.html#Basics" },
    { "piano keyboard", { { Qt::Key_7, kCtrl } }, isA<PianoKeyboardWindow>, {}, background(),
        "Mood Editing.html#Keyboard" },
    { "mini controller", { { Qt::Key_9, kCtrl } }, isA<miniControlWindow>, {}, background(), "MenuBar.html#Controls" },
    { "preferences, general page", { { Qt::Key_Comma, kCtrl } }, isA<PrefsWindow>, preferencesPage(0),
        pageBackground(), "Preferences.html#General" },
    { "preferences, windows page", { { Qt::Key_Comma, kCtrl } }, isA<PrefsWindow>, preferencesPage(1),
        pageBackground(), "Preferences.html#Windows" },
    { "preferences, misc page", { { Qt::Key_Comma, kCtrl } }, isA<PrefsWindow>, preferencesPage(2),
        pageBackground(), "Preferences.html#Chimes" },
    { "preferences, synths page", { { Qt::Key_Comma, kCtrl } }, isA<PrefsWindow>, preferencesPage(3),
        pageBackground(), "Preferences.html#Synths" },
    { "preferences, sleep/wake page", { { Qt::Key_Comma, kCtrl } }, isA<PrefsWindow>, preferencesPage(4),
        pageBackground(), "Preferences.html#SleepWake" },
    { "synths", { { Qt::Key_Comma, kCtrl } }, isA<PrefsWindow>, preferencesPage(3), listRow("SynthListbox"),
        "Preferences.html#Synths" },
    { "mood timer", { { Qt::Key_J, kCtrl } }, isA<TimerSheet>, {}, background(), "Timers.html#Mood_and_Picture" },
    { "picture timer", { { Qt::Key_3, kCtrl }, { Qt::Key_K, kCtrl } }, isA<TimerSheet>, {}, background(),
        "Timers.html#Mood_and_Picture" },
    { "sleep timer", { { Qt::Key_T, kCtrl } }, isA<SleepWakeTimerWindow>, {}, background(),
        "Timers.html#Sleep_and_Wake" },
    { "mood play schedule", { { Qt::Key_U, kCtrl } }, isA<TimeOfDayWindow>, {}, background(),
        "Timers.html#Time_of_Day" },
};

// The program with what its assembly adds to the rig: the windows it makes
// on demand for the Window menu's shortcuts (the chimes, the mood colours
// and the piano keyboard) and the picture windows' keyed items.
class ContextHelpTest : public ::testing::TestWithParam<HelpCase> {
protected:
    void SetUp() override
    {
        rig = std::make_unique<ProgramRig>();
        ASSERT_TRUE(rig->started);
        // The lists' own menus open as they do in the program.
        Listbox::setMenuRunner({});
        // The picture windows answer the keys of the items that act on them.
        rig->pictures->setMenuItems({ rig->shell->actions().item(QStringLiteral("TimersSceneTimer")),
            rig->shell->actions().item(QStringLiteral("SceneAddScenes")) });
        // Two pictures added at an earlier run, so that the picture timer has
        // something to show.
        ProgramFolders::SceneFolderPath = sceneFolder.path();
        Pictures::SceneCount = 2;
        Pictures::SceneTitle = { "2", "One", "Two" };
        Pictures::SceneTime = { 2, 60, 60 };
        Pictures::PicNum = 1;
        GlimWaverCore& core = rig->program->core();
        WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Chimes,
            { [this] { return static_cast<QWidget*>(chimes.get()); },
                [this, &core] {
                    if (!chimes)
                        chimes = std::make_unique<ChimeWindow>(
                            core.engineEvents(), core.soundSettings(), rig->program->windowTimers());
                    chimes->Startup();
                },
                [this] {
                    if (chimes)
                        chimes->ShutDown();
                } });
        WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Colors,
            { [this] { return static_cast<QWidget*>(colours.get()); },
                [this, &core] {
                    if (!colours)
                        colours = std::make_unique<ColorWindow>(core.engineEvents(), core.soundSettings(),
                            [] { return std::array<int, 3> { 3, 3, 3 }; });
                    colours->StartUp();
                },
                {} });
        keyboard = std::make_unique<PianoKeyboardWindow>(core);
        WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::PianoKeyboard,
            { [this]() -> QWidget* { return keyboard.get(); }, [this] { keyboard->StartUp(rig->window.get()); },
                [this] { keyboard->close(); } });
        settle();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isModal())
                w->close();
        for (WindowToggles::ProgramWindow w : { WindowToggles::ProgramWindow::Chimes,
                 WindowToggles::ProgramWindow::Colors, WindowToggles::ProgramWindow::PianoKeyboard })
            WindowToggles::setWindowSlot(w, {});
        chimes.reset();
        colours.reset();
        keyboard.reset();
        rig.reset();
        Pictures::SceneCount = 0;
    }

    // The last address the program asked the browser to open.
    QUrl opened() const
    {
        const QString mark = QStringLiteral("opened: ");
        for (auto it = rig->said.crbegin(); it != rig->said.crend(); ++it) {
            if (it->startsWith(mark))
                return QUrl(it->mid(mark.size()));
        }
        return {};
    }

    QTemporaryDir sceneFolder;
    std::unique_ptr<ProgramRig> rig;
    std::unique_ptr<ChimeWindow> chimes;
    std::unique_ptr<ColorWindow> colours;
    std::unique_ptr<PianoKeyboardWindow> keyboard;
};

// A right-click at the spot, as the window system hands it over, and Help
// chosen with a click in the menu it opens, whether the menu waits for the
// choice or not. False when no menu came.
bool rightClickHelp(const Spot& spot)
{
    auto came = std::make_shared<bool>(false);
    onPopup([came](QMenu* menu) {
        *came = true;
        for (QAction* action : menu->actions()) {
            if (action->text() == QLatin1String("Help")) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        ADD_FAILURE() << "the menu has no Help";
        dismiss(menu);
    });
    QWidget* window = spot.widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, spot.widget->mapTo(window, spot.at));
    const bool chosen = QTest::qWaitFor([came] { return *came && QApplication::activePopupWidget() == nullptr; }, 3000);
    settle();
    return chosen;
}

// Opened with its shortcut, a window's (or its list's) context menu's Help
// opens the help book's page on that window at its section. A window that
// waits for its answer (a sheet) is looked at while it waits.
TEST_P(ContextHelpTest, HelpInTheContextMenuOpensThePartOfTheBookOnIt)
{
    const HelpCase& c = GetParam();
    bool looked = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* front = QApplication::activeWindow();
        if (front == nullptr || QApplication::activePopupWidget() != nullptr || !c.front(front))
            return;
        poll.stop();
        looked = true;
        if (c.choose)
            c.choose(front);
        const Spot spot = c.where(front);
        if (spot.widget == nullptr)
            ADD_FAILURE() << "nowhere to click";
        else
            EXPECT_TRUE(rightClickHelp(spot)) << "no menu came";
        if (front->isModal())
            front->close();
    });
    poll.start();
    for (const ShortcutKey& key : c.keys) {
        QWidget* at = QApplication::focusWidget();
        if (at == nullptr)
            at = QApplication::activeWindow();
        ASSERT_NE(at, nullptr);
        QTest::keyClick(at, key.key, key.modifiers);
        settle();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return looked; }, 5000))
        << "the window did not come to the front: " << rig->said.join(QLatin1Char('\n')).toStdString();
    settle();

    const QUrl url = opened();
    ASSERT_TRUE(url.isLocalFile()) << rig->said.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(url.toLocalFile().contains(QLatin1String("/GlimWaver Help/"))) << url.toString().toStdString();
    const QString place = url.fileName() + (url.hasFragment() ? u'#' + url.fragment() : QString());
    EXPECT_EQ(place.toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Windows, ContextHelpTest, ::testing::ValuesIn(kHelpCases),
    [](const ::testing::TestParamInfo<HelpCase>& row) {
        std::string name;
        for (const char* p = row.param.name; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

} // namespace
