/*
 * Connects the program's Preferences slot to a single window that is made on demand. The QPointer
 * empties itself when closing destroys the window, so the next window() call builds a fresh one.
 */
#include "windows/prefs/prefs_window_slot.h"

#include "platform/window_toggles.h"
#include "windows/prefs/prefs_window.h"

#include <QMetaMethod>

PrefsWindowSlot::PrefsWindowSlot(GlimWaverCore& core, QObject* parent)
    : QObject(parent)
    , m_core(core)
{
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Preferences,
        { [this]() -> QWidget* { return m_window.data(); }, [this] { startUp(); },
            [this] {
                if (m_window)
                    m_window->close();
            } });
}

PrefsWindowSlot::~PrefsWindowSlot()
{
    // The registered callbacks capture this, so they are withdrawn first. The window has no
    // parent, so it is deleted here.
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Preferences, {});
    delete m_window.data();
}

PrefsWindow* PrefsWindowSlot::window()
{
    if (!m_window) {
        m_window = new PrefsWindow(m_core);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        // Relayed only while someone listens: the window's default holds otherwise.
        if (isSignalConnected(QMetaMethod::fromSignal(&PrefsWindowSlot::wakeCheckAsked)))
            connect(m_window, &PrefsWindow::wakeCheckAsked, this, &PrefsWindowSlot::wakeCheckAsked);
    }
    return m_window.data();
}

void PrefsWindowSlot::startUp()
{
    window()->Startup();
}

PrefsWindow* PrefsWindowSlot::existing() const
{
    return m_window.data();
}
