#include "windows/pictures/scene_window_slot.h"

#include "platform/window_toggles.h"
#include "windows/pictures/scene_window.h"

SceneWindowSlot::SceneWindowSlot(
    SceneState& scenes, GlimWaverCore& core, std::function<WindowTimers*()> timers, QObject* parent)
    : QObject(parent)
    , m_scenes(scenes)
    , m_core(core)
    , m_timers(std::move(timers))
{
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::PictureWindow,
        { [this]() -> QWidget* { return m_window.get(); }, [this] { startUp(); },
            [this] {
                if (m_window)
                    m_window->close();
            } });
}

SceneWindowSlot::~SceneWindowSlot()
{
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::PictureWindow, {});
}

SceneWindow* SceneWindowSlot::window() const
{
    return m_window.get();
}

void SceneWindowSlot::startUp()
{
    if (!m_window) {
        m_window = std::make_unique<SceneWindow>(m_scenes, m_core, m_timers ? m_timers() : nullptr);
        m_window->help = m_help;
    }
    m_window->StartUp();
}

void SceneWindowSlot::setQuitting()
{
    if (m_window)
        m_window->setQuitting(true);
}

void SceneWindowSlot::setHelp(std::function<void()> help)
{
    m_help = std::move(help);
    if (m_window)
        m_window->help = m_help;
}
