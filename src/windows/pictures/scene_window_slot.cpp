#include "windows/pictures/scene_window_slot.h"

#include "pictures/scene_state.h"
#include "platform/window_toggles.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_placement.h"
#include "services/heap_trim.h"
#include "windows/pictures/add_pic_window.h"
#include "windows/pictures/scene_list_window.h"
#include "windows/pictures/scene_window.h"

#include <QTimer>

namespace {

// The other picture window takes the keyboard (Tab), when it shows.
void bringForward(QWidget* window)
{
    if (window != nullptr && window->isVisible()) {
        KeyboardRequests::askFor(window);
        window->raise();
    }
}

} // namespace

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
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::PictureList,
        { [this]() -> QWidget* { return m_list.get(); }, [this] { startUpList(); },
            [this] {
                if (m_list)
                    m_list->close();
            } });
}

SceneWindowSlot::~SceneWindowSlot()
{
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::PictureList, {});
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::PictureWindow, {});
    // The windows use the progress window: they go first.
    m_list.reset();
    m_window.reset();
}

SceneWindow* SceneWindowSlot::window() const
{
    return m_window.get();
}

SceneListWindow* SceneWindowSlot::listWindow() const
{
    return m_list.get();
}

AddPicWindow& SceneWindowSlot::importer()
{
    if (!m_importer)
        m_importer = std::make_unique<AddPicWindow>(m_scenes, m_core);
    return *m_importer;
}

void SceneWindowSlot::startUp()
{
    if (!m_window) {
        m_window = std::make_unique<SceneWindow>(m_scenes, m_core, m_timers ? m_timers() : nullptr);
        m_window->importer = &importer();
        connect(m_window.get(), &SceneWindow::listToggleAsked, this, &SceneWindowSlot::toggleList);
        connect(m_window.get(), &SceneWindow::listFocusAsked, this, [this] { bringForward(m_list.get()); });
        // Closed by the user, the window goes with its picture and its
        // reading thread; the next show makes a new one. Deleted from the
        // event loop, never inside its own close.
        connect(m_window.get(), &SceneWindow::closed, this,
            [this] { QTimer::singleShot(0, this, [this] { discardClosedWindow(); }); });
        m_window->takeMenuItems(m_menuItems);
    }
    m_window->StartUp();
}

void SceneWindowSlot::discardClosedWindow()
{
    if (!m_window || m_window->isVisible())
        return;
    m_window.reset();
    HeapTrim::after();
}

void SceneWindowSlot::startUpList()
{
    if (!m_list) {
        m_list = std::make_unique<SceneListWindow>(m_scenes, importer());
        connect(m_list.get(), &SceneListWindow::pictureWindowFocusAsked, this,
            [this] { bringForward(m_window.get()); });
        // The list's companion: it opens beside the picture window, never over it.
        connect(m_list.get(), &SceneListWindow::firstOpening, this,
            [this](QWidget* list) { GlobalMethods::placeBeside(list, m_window.get()); });
    }
    m_list->StartUp();
}

void SceneWindowSlot::toggleList()
{
    if (m_list && m_list->isVisible()) {
        // Closed by the command: the size stored before stays.
        m_scenes.setShowListWindow(false);
        m_list->close();
    } else {
        startUpList();
    }
}

void SceneWindowSlot::setQuitting()
{
    if (m_window)
        m_window->setQuitting(true);
}

void SceneWindowSlot::setMenuItems(const QList<QAction*>& items)
{
    m_menuItems = items;
}
