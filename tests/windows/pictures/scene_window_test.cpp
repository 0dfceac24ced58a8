/*
 * Drives one picture window against real JPEG files, a core and a SceneState, and checks what it
 * paints, says, stores and undoes. A test first writes its pictures with addPictures, then calls
 * open, which makes the window on first use, shows it at a given size and waits until its picture
 * has been read. Later steps act on the window or on m_scenes and check that the other side
 * follows. Settings live in static state, so they are reset before and after each test.
 */
#include "windows/pictures/scene_window.h"

#include "controls/drawn/button_canvas.h"
#include "controls/drawn/scrolling_text_canvas.h"
#include "controls/widgets/progressbar_canvas.h"
#include "core/glimwaver_core.h"
#include "engine/mood_sound.h"
#include "model/mood.h"
#include "pictures/picture_loader.h"
#include "pictures/scene_state.h"
#include "services/appearance.h"
#include "services/globals.h"
#include "services/my_msg.h"
#include "services/quitting.h"
#include "services/random.h"
#include "state/pictures.h"
#include "state/program_folders.h"
#include "state/window_settings.h"
#include "undo/undo_stack.h"
#include "undo/widgets/undoable_button_canvas.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A picture store in a temporary folder, the core, and the window on them.
class SceneWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
        Mood::Name = { QStringLiteral("Rain Forest") };
        Mood::Num = 0;
        m_core.engine().play.PlayIt = true;
        ProgramFolders::SceneFolderPath = m_dir.path();
    }
    void TearDown() override
    {
        // The window goes before the resets, so whatever it writes to the static settings on its
        // way out is reset too. The core and m_scenes, which it was built on, are still alive
        // here, since members die only after TearDown.
        m_window.reset();
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
    }
    // Pictures 1..n of the given sizes, titled Scene 1, Scene 2 ...
    void addPictures(const std::vector<QSize>& sizes)
    {
        // Pictures are numbered from 1, so slot 0 of the titles and times holds the count instead:
        // for two pictures SceneTitle becomes "2", "Scene 1", "Scene 2" and SceneTime becomes 2,
        // 60, 60.
        Pictures::SceneCount = int(sizes.size());
        Pictures::SceneTitle = { QString::number(sizes.size()) };
        Pictures::SceneTime = { int(sizes.size()) };
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            QImage image(sizes[i], QImage::Format_RGB32);
            image.fill(QColor::fromHsv(int(i * 70) % 360, 160, 200));
            // The files have no extension (Scene1, Scene2), so the format must be named to save().
            // A failed ASSERT here ends only this helper, not the test that called it.
            ASSERT_TRUE(image.save(m_dir.filePath(QStringLiteral("Scene%1").arg(i + 1)), "JPEG"));
            Pictures::SceneTitle.append(QStringLiteral("Scene %1").arg(i + 1));
            Pictures::SceneTime.push_back(60);
        }
        Pictures::PicNum = 1;
    }
    SceneWindow& window()
    {
        // Made on first use, so a test can set pictures and stored settings before there is a
        // window to read them.
        if (!m_window)
            m_window = std::make_unique<SceneWindow>(m_scenes, m_core, nullptr);
        return *m_window;
    }
    void open(QSize size)
    {
        // The size is handed over as the stored one, which StartUp then opens the window at, so it
        // has to be set before that call.
        PictureWindowSettings::SceneWindowWidth = size.width();
        PictureWindowSettings::SceneWindowHeight = size.height();
        window().StartUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        waitForPicture();
    }
    // The picture asked for is read on the window's reading thread.
    void waitForPicture()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window().readingPicture(); }, 10000));
    }
    void screenshot(const char* name)
    {
        const QByteArray folder = qgetenv("GW_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            window().grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
    }

    QTemporaryDir m_dir;
    GlimWaverCore m_core;
    SceneState m_scenes { Random::shared() };
    std::unique_ptr<SceneWindow> m_window;
};

TEST_F(SceneWindowTest, FitsTheWorkedPicture)
{
    addPictures({ { 1280, 1024 } });
    open({ 400, 300 });
    EXPECT_EQ(window().windowTitle().remove(QStringLiteral("[*]")), "Picture Window");
    EXPECT_EQ(window().size(), QSize(400, 300));
    EXPECT_FALSE(window().showingSpare());
    // The height left for the picture is 300 - 60 = 240, and 240 * 1280 / 1024 gives the width
    // 300. Centred in 400 it starts at (400 - 300) / 2 = 50.
    EXPECT_EQ(window().SceneCanvas->geometry(), QRect(50, 42, 300, 240));
    screenshot("picture-window.png");

    m_scenes.setAutoSizeWindow(true);
    // Auto size closes the window round the 300 wide picture: 2 on the left and 3 on the right
    // make 305, while the height stays.
    EXPECT_EQ(window().size(), QSize(305, 300));
    EXPECT_EQ(window().SceneCanvas->geometry(), QRect(2, 42, 300, 240));
    screenshot("picture-window-auto-size.png");

    m_scenes.setAutoSizeWindow(false);
    window().resize(400, 300);
    m_scenes.setPreserveAspectRatio(false);
    // Without the aspect ratio the picture takes the whole area, 400 - 5 = 395 wide and 300 - 60 =
    // 240 high.
    EXPECT_EQ(window().SceneCanvas->geometry(), QRect(2, 42, 395, 240));
}

TEST_F(SceneWindowTest, ThePictureIsDecodedAtTheSizeItIsShownAt)
{
    addPictures({ { 1280, 1024 }, { 1600, 1200 } });
    open({ 400, 300 });
    ASSERT_EQ(window().SceneCanvas->geometry(), QRect(50, 42, 300, 240));
    EXPECT_EQ(window().scenePic().size(), QSize(300, 240)) << "painting it is a copy";

    // The next picture is read while the window goes on; the one before
    // shows until it comes.
    m_scenes.SelectSequentialScene(+1);
    EXPECT_TRUE(window().readingPicture());
    EXPECT_EQ(window().scenePic().size(), QSize(300, 240));
    waitForPicture();
    EXPECT_EQ(window().scenePic().size(), QSize(320, 240));

    // A larger window reads it again at the new size.
    window().resize(600, 500);
    // The area is now 595 x 440. The height decides: 440 * 1600 / 1200 = 586.67, cut to 586, which
    // still fits into 595.
    EXPECT_TRUE(QTest::qWaitFor([this] { return window().scenePic().size() == QSize(586, 440); }, 10000))
        << window().scenePic().width() << " x " << window().scenePic().height();
    EXPECT_EQ(window().SceneCanvas->geometry().size(), QSize(586, 440));
    // Stretched, it is stretched while it is read.
    m_scenes.setPreserveAspectRatio(false);
    EXPECT_TRUE(QTest::qWaitFor([this] { return window().scenePic().size() == QSize(595, 440); }, 10000));
}

TEST_F(SceneWindowTest, TickerNamesThePictureAndTheMood)
{
    addPictures({ { 200, 100 }, { 100, 200 } });
    Pictures::SceneTitle[2] = QString();
    open({ 400, 300 });
    EXPECT_EQ(window().pictureLine(), "Now Showing: \"Scene 1\"");
    EXPECT_EQ(window().moodLine(), "Now Playing: \"Rain Forest\"");
    EXPECT_EQ(window().SceneInfoCanvas->machine().textString1, "Now Showing: \"Scene 1\"");
    EXPECT_EQ(window().SceneProgressbarCanvas->TotalTime(), 60);
    // What a screen reader reads of the ticker is the line on show.
    QAccessibleInterface* ticker = QAccessible::queryAccessibleInterface(window().SceneInfoCanvas);
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(ticker->text(QAccessible::Value), "Now Showing: \"Scene 1\"");

    m_scenes.SelectSequentialScene(+1);
    EXPECT_EQ(window().pictureLine(), "Now Showing: \"\"");
    // The flag is set directly, with no call to the window, so moodLine has to read the play state
    // at the moment it is asked.
    m_core.engine().play.PlayIt = false;
    EXPECT_EQ(window().moodLine(), "Now Paused: \"Rain Forest\"");
}

TEST_F(SceneWindowTest, NoPicturesShowTheSparePicture)
{
    open({ 400, 300 });
    EXPECT_TRUE(window().showingSpare());
    EXPECT_EQ(window().scenePic().size(), PictureLoader::SpareScene().size());
    EXPECT_EQ(window().pictureLine(), "Now Showing: \"<no pictures>\"");
    EXPECT_EQ(window().SceneProgressbarCanvas->TotalTime(), 0);
    screenshot("picture-window-no-pictures.png");
}

TEST_F(SceneWindowTest, DamagedOrMissingFilesShowTheSparePicture)
{
    addPictures({ { 300, 200 }, { 300, 200 } });
    QFile::remove(m_dir.filePath("Scene2"));
    // Scene2 is missing and Scene1 loses its second half, so that file still starts as a JPEG but
    // can't be read to its end. Both must lead to the spare picture.
    QFile cut(m_dir.filePath("Scene1"));
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    cut.resize(cut.size() / 2);
    cut.close();
    open({ 400, 300 });
    EXPECT_TRUE(window().showingSpare());
    m_scenes.DisplayPicture(2);
    waitForPicture();
    EXPECT_TRUE(window().showingSpare());
    // The title and time are still the picture's own.
    EXPECT_EQ(window().pictureLine(), "Now Showing: \"Scene 2\"");
}

TEST_F(SceneWindowTest, WheelStepsAndWraps)
{
    addPictures({ { 50, 50 }, { 50, 50 }, { 50, 50 } });
    open({ 300, 250 });
    const auto wheel = [this](int dy) {
        // 120 is one notch of an ordinary wheel in Qt's angle units. A notch of -120 from picture
        // 1 wraps to 3, +120 from 3 wraps to 1, and the next +120 gives 2.
        QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, dy), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window(), &event);
    };
    wheel(-120);
    EXPECT_EQ(m_scenes.picNum(), 3);
    wheel(120);
    EXPECT_EQ(m_scenes.picNum(), 1);
    wheel(120);
    EXPECT_EQ(m_scenes.picNum(), 2);
}

TEST_F(SceneWindowTest, ContextMenuTopToBottom)
{
    addPictures({ { 50, 50 } });
    Pictures::SceneTimerOn = true;
    open({ 300, 250 });
    std::unique_ptr<QMenu> menu(window().makeContextMenu(nullptr));
    QStringList items;
    // Each entry becomes one string: a separator is "-", and a checked action gets a leading "*".
    // One list comparison then covers order, wording and check marks.
    for (QAction* a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-")
                                   : (a->isChecked() ? QStringLiteral("*") : QString()) + a->text());
    EXPECT_EQ(items,
        QStringList({ "Help", "-", "Picture Timer...", "*Picture Timer On", "Next Timer Picture",
            "Previous Timer Picture", "-", "Picture List", "-", "*Preserve Aspect Ratio", "Auto Size Window",
            "-", "Delete" }));

    window().contextMenuAction("Picture Timer On");
    EXPECT_FALSE(m_scenes.timerOn());
    // btnType follows the timer, 100 while it is on and 101 while it is off, even when the change
    // comes from the menu and not from the button.
    EXPECT_EQ(window().SceneTimerOnButtonCanvas->btnType, 101);
    window().contextMenuAction("Auto Size Window");
    EXPECT_TRUE(m_scenes.autoSizeWindow());
}

TEST_F(SceneWindowTest, EscapeClosesAndAQuitKeepsTheSwitch)
{
    addPictures({ { 50, 50 } });
    open({ 300, 250 });
    EXPECT_TRUE(PictureWindowSettings::ShowScene);
    EXPECT_TRUE(m_scenes.windowVisible()) << "the picture timer counts";
    QTest::keyClick(&window(), Qt::Key_Escape);
    EXPECT_FALSE(window().isVisible());
    EXPECT_FALSE(PictureWindowSettings::ShowScene);
    EXPECT_FALSE(m_scenes.windowVisible()) << "the picture timer stops counting";

    // File > Quit closes the windows before the preferences are written.
    window().StartUp();
    // The quit flag alone must keep ShowScene on, as setQuitting does below. The flag is
    // program-wide, so it is put back at once, before the next StartUp.
    Quitting::ShutDown = true;
    window().close();
    Quitting::ShutDown = false;
    EXPECT_TRUE(PictureWindowSettings::ShowScene) << "closed by a quit";

    window().StartUp();
    window().setQuitting(true);
    window().close();
    EXPECT_TRUE(PictureWindowSettings::ShowScene);
}

TEST_F(SceneWindowTest, TheUsersSizeIsStoredNotTheZoomedOne)
{
    addPictures({ { 50, 50 } });
    open({ 300, 250 });
    window().resize(350, 260);
    EXPECT_EQ(QSize(PictureWindowSettings::SceneWindowWidth, PictureWindowSettings::SceneWindowHeight), QSize(350, 260));
    window().showMaximized();
    QTest::qWait(0);
    EXPECT_EQ(QSize(PictureWindowSettings::SceneWindowWidth, PictureWindowSettings::SceneWindowHeight), QSize(350, 260));
}

TEST_F(SceneWindowTest, ButtonsStepThePictures)
{
    addPictures({ { 50, 50 }, { 50, 50 } });
    open({ 300, 250 });
    window().ForwardSceneButtonCanvas->click();
    EXPECT_EQ(m_scenes.picNum(), 2);
    window().BackSceneButtonCanvas->click();
    EXPECT_EQ(m_scenes.picNum(), 1);
    window().SceneTimerOnButtonCanvas->click();
    EXPECT_TRUE(m_scenes.timerOn());
    EXPECT_EQ(window().SceneTimerOnButtonCanvas->btnType, 100);
}

TEST_F(SceneWindowTest, ButtonClicksAreUndone)
{
    addPictures({ { 50, 50 }, { 50, 50 }, { 50, 50 } });
    open({ 300, 250 });
    UndoStack& history = *window().uMgr();
    // Starting at 1, next gives 2, undo 1 and redo 2; then back gives 1 and its undo 2. Undoing
    // the timer click must also set the button's face back, hence the btnType check at the end.
    window().ForwardSceneButtonCanvas->click();
    ASSERT_EQ(m_scenes.picNum(), 2);
    EXPECT_EQ(history.undoMenuText(), QStringLiteral("Undo Next Picture Button"));
    window().EditUndoAction();
    EXPECT_EQ(m_scenes.picNum(), 1);
    window().EditRedoAction();
    EXPECT_EQ(m_scenes.picNum(), 2);

    window().BackSceneButtonCanvas->click();
    EXPECT_EQ(history.undoMenuText(), QStringLiteral("Undo Previous Picture Button"));
    window().EditUndoAction();
    EXPECT_EQ(m_scenes.picNum(), 2);

    window().SceneTimerOnButtonCanvas->click();
    ASSERT_TRUE(m_scenes.timerOn());
    EXPECT_EQ(history.undoMenuText(), QStringLiteral("Undo Start/Stop Timer Button"));
    window().EditUndoAction();
    EXPECT_FALSE(m_scenes.timerOn());
    EXPECT_EQ(window().SceneTimerOnButtonCanvas->btnType, 101);
}

TEST_F(SceneWindowTest, OpensWithTheOpacityAndMinimisedAsLeft)
{
    addPictures({ { 50, 50 } });
    Appearance::WindowTransparency = 0.3;
    MainWindowSettings::WindowMinimized[2] = true;
    window().StartUp();
    EXPECT_NEAR(window().windowOpacity(), 0.5, 0.01) << "limited to 0.5..1";
    EXPECT_TRUE(window().isMinimized());
    window().showNormal();
    EXPECT_FALSE(MainWindowSettings::WindowMinimized[2]);
    // Appearance is not among the modules that TearDown names, so the opacity is put back by hand.
    Appearance::WindowTransparency = 1.0;
}

TEST_F(SceneWindowTest, DeleteAsksAndTakesTheCurrentPicture)
{
    addPictures({ { 50, 50 }, { 60, 60 }, { 70, 70 } });
    Pictures::PicNum = 2;
    open({ 300, 250 });
    std::vector<myMsg::Request> asked;
    // The presenter holds a reference to asked, so it must be reset before this test's locals go.
    // It answers with the request's default, which here confirms the deletion.
    myMsg::setPresenter([&asked](const myMsg::Request& r) {
        asked.push_back(r);
        return myMsg::DefaultAnswer(r.style);
    });
    std::unique_ptr<QMenu> menu(window().makeContextMenu(nullptr));
    EXPECT_TRUE(menu->actions().last()->isEnabled());
    window().contextMenuAction(QStringLiteral("Delete"));
    myMsg::resetPresenter();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, QStringLiteral("Are You SURE you want to DELETE\n\"Scene 2\" ?"));
    EXPECT_EQ(asked[0].style % 256, 49);
    EXPECT_EQ(m_scenes.sceneCount(), 2);
    EXPECT_EQ(m_scenes.picNum(), 2);
    EXPECT_EQ(m_scenes.title(2), QStringLiteral("Scene 3"));
    waitForPicture();
    // Picture 3 has moved into place 2, so the number stays and the content changes. At 70 x 70 it
    // is smaller than the area of 295 x 190 and is shown at its own size, not enlarged.
    EXPECT_EQ(window().scenePic().size(), QSize(70, 70)) << "the picture that moved in shows";
}

} // namespace
