#include "windows/record/record_window_slot.h"

#include "platform/window_toggles.h"
#include "core/recording.h"
#include "services/desktop/keyboard_requests.h"
#include "services/heap_trim.h"
#include "state/window_settings.h"
#include "windows/record/record_window.h"

#include <QTimer>

using WindowToggles::ProgramWindow;

RecordWindowSlot::RecordWindowSlot(Recording& recording)
    : m_recording(recording)
{
    WindowToggles::setWindowSlot(ProgramWindow::RecordWindow,
        { [this] { return static_cast<QWidget*>(m_window.get()); }, [this] { startUp(); }, {} });
}

RecordWindowSlot::~RecordWindowSlot()
{
    WindowToggles::setWindowSlot(ProgramWindow::RecordWindow, {});
}

void RecordWindowSlot::startUp()
{
    if (!m_window) {
        if (!m_recording.attached())
            return; // no engine yet: nothing to record
        m_window = std::make_unique<RecordWindow>(m_recording);
        // A closed window goes, and the memory it held with it; the next
        // show makes a new one. Deleted from the event loop, never inside
        // its own close.
        QObject::connect(m_window.get(), &RecordWindow::closed, &m_guard, [this] {
            WindowToggles::UpdateRecordWindowCheck();
            QTimer::singleShot(0, &m_guard, [this] { discardClosedWindow(); });
        });
        m_window->addActions(m_menuItems);
        if (prepare)
            prepare(*m_window);
    }
    m_window->Startup();
}

void RecordWindowSlot::setMenuItems(const QList<QAction*>& items)
{
    m_menuItems = items;
}

void RecordWindowSlot::discardClosedWindow()
{
    if (!m_window || m_window->isVisible())
        return;
    m_window.reset();
    HeapTrim::after();
}

void RecordWindowSlot::audioRecording()
{
    RecordWindow* window = m_window.get();
    if (window == nullptr || !window->isVisible()) {
        RecordWindowSettings::ShowRecordWindow = true;
        WindowToggles::UpdateRecordWindow();
        return;
    }
    window->raise();
    KeyboardRequests::askFor(window);
    if (m_recording.recording() || m_recording.paused()) {
        window->ToggleRecord();
        return;
    }
    // A cancelled dialog leaves the file chosen before, or a beep.
    window->RecordFileSelect();
    window->ToggleRecord();
}
