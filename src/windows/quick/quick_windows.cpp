/*
 * Connects the core's requests to the volumes window, the mini controller and the mood sheet. The
 * first two are made on first use by volumes() and mini() and then kept; the sheet lives for one
 * request. Questions about a window's state look at the pointers and create nothing.
 */
#include "windows/quick/quick_windows.h"

#include "core/glimwaver_core.h"
#include "platform/window_toggles.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_stacking.h"
#include "state/window_settings.h"
#include "windows/quick/create_mood.h"
#include "windows/quick/mini_control_window.h"
#include "windows/quick/vols_window.h"

namespace {
// Element 1 of the kept minimised states is the volumes window's.
constexpr size_t kVolumesMinimised = 1;
} // namespace

QuickWindows::QuickWindows(GlimWaverCore& core, QObject* parent)
    : QObject(parent)
    , m_core(core)
{
    PlayerState& player = m_core.player();
    player.volumesWindowVisible = [this] { return m_volumes && m_volumes->isVisible(); };
    player.volumesWindowMinimised = [this] { return m_volumes && m_volumes->isMinimized(); };
    connect(&player, &PlayerState::showVolumesWindow, this,
        [this](int left, int top) { volumes().showAt(left, top); });
    connect(&player, &PlayerState::closeVolumesWindow, this, [this] {
        if (m_volumes)
            m_volumes->close();
    });

    // The three functions find, open and close the window. Finding gives null before the first
    // opening, and closing a window that was never made does nothing.
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::MiniController,
        { [this]() -> QWidget* { return m_mini.get(); }, [this] { mini().StartUp(); },
            [this] {
                if (m_mini)
                    m_mini->close();
            } });

    connect(&m_core.moods(), &MoodStore::moodCreationAsked, this, &QuickWindows::showCreateMood);
}

// Unlike Qt connections, these functions are not dropped when this object dies. They hold this, so
// they are cleared while it still exists.
QuickWindows::~QuickWindows()
{
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::MiniController, {});
    PlayerState& player = m_core.player();
    player.volumesWindowVisible = {};
    player.volumesWindowMinimised = {};
}

VolsWindow& QuickWindows::volumes()
{
    if (!m_volumes)
        m_volumes = std::make_unique<VolsWindow>(m_core);
    return *m_volumes;
}

miniControlWindow& QuickWindows::mini()
{
    if (!m_mini)
        m_mini = std::make_unique<miniControlWindow>(m_core);
    return *m_mini;
}

void QuickWindows::showCreateMood()
{
    // One sheet at a time: a second request while one is shown brings it forward.
    if (m_sheet != nullptr) {
        m_sheet->raise();
        KeyboardRequests::askFor(m_sheet);
        return;
    }
    // A local object: ShowModal keeps this call waiting while other events, including a second
    // request, still arrive. m_sheet is valid just for that time and is reset before the sheet is
    // destroyed.
    CreateMood sheet(m_core, GlobalMethods::FrontWindow());
    m_sheet = &sheet;
    sheet.ShowModal();
    m_sheet = nullptr;
}

void QuickWindows::reopen()
{
    PlayerState& player = m_core.player();
    if (player.volumesWindowShown()) {
        player.toggleVolumesWindow(false);
        // Tested after the toggle, since m_volumes is null until volumes() has run.
        if (MainWindowSettings::WindowMinimized[kVolumesMinimised] && m_volumes)
            GlobalMethods::SetWindowCollapsed(m_volumes.get(), true);
    }
    WindowToggles::ShowMiniControlWindow();
}
