/*
 * Checks the life of the one picture window a slot keeps, over two starts. A window closed by the
 * user switches PictureWindowSettings::ShowScene off and is deleted, so the next startUp must
 * build a new one and switch ShowScene on again. After setQuitting the same close leaves both the
 * window and the switch alone. The fixture resets the static settings around the test and points
 * the picture folder at a temporary one.
 */
#include "windows/pictures/scene_window_slot.h"

#include "core/glimwaver_core.h"
#include "pictures/scene_state.h"
#include "services/globals.h"
#include "services/random.h"
#include "state/program_folders.h"
#include "state/window_settings.h"
#include "windows/pictures/scene_window.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SceneWindowSlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
        ProgramFolders::SceneFolderPath = m_dir.path();
    }
    void TearDown() override
    {
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
    }

    QTemporaryDir m_dir;
    GlimWaverCore m_core;
    SceneState m_scenes { Random::shared() };
    SceneWindowSlot m_slot { m_scenes, m_core, [] { return nullptr; } };
};

TEST_F(SceneWindowSlotTest, AClosedWindowGoesWithItsPictureAndTheNextShowMakesANewOne)
{
    m_slot.startUp();
    QPointer<SceneWindow> first = m_slot.window();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->isVisible());
    first->close();
    EXPECT_FALSE(PictureWindowSettings::ShowScene);
    // The deletion may come only after close() has returned, so the event loop has to run until
    // the QPointer turns null.
    ASSERT_TRUE(QTest::qWaitFor([&first] { return first.isNull(); }, 5000)) << "deleted once closed";
    EXPECT_EQ(m_slot.window(), nullptr);

    m_slot.startUp();
    ASSERT_NE(m_slot.window(), nullptr);
    EXPECT_TRUE(m_slot.window()->isVisible());
    EXPECT_TRUE(PictureWindowSettings::ShowScene);

    // A quit's close keeps the window for the program's end, and its switch
    // for the next start.
    QPointer<SceneWindow> second = m_slot.window();
    m_slot.setQuitting();
    second->close();
    QTest::qWait(50);
    EXPECT_FALSE(second.isNull());
    EXPECT_TRUE(PictureWindowSettings::ShowScene);
}

} // namespace
