#include "windows/record/record_window_slot.h"

#include "platform/window_toggles.h"
#include "recording/recording_control.h"
#include "services/heap_trim.h"
#include "state/window_settings.h"
#include "windows/record/record_window.h"

#include <QTimer>

using WindowToggles::ProgramWindow;

RecordWindowSlot::RecordWindowSlot(std::function<Recording()> recording)
    : m_recording(std::move(recording))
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
        const Recording recording = m_recording ? m_recording() : Recording {};
        if (recording.control == nullptr || recording.recorder == nullptr)
            return; // no engine yet: nothing to record
        m_window = std::make_unique<RecordWindow>(*recording.control, *recording.recorder);
        // A closed window goes, and the memory it held with it; the next
        // show makes a new one. Deleted from the event loop, never inside
        // its own close.
        m_window->closed = [this] {
            WindowToggles::UpdateRecordWindowCheck();
            QTimer::singleShot(0, &m_guard, [this] { discardClosedWindow(); });
        };
        if (prepare)
            prepare(*m_window);
    }
    m_window->Startup();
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
    window->activateWindow();
    const RecordingControl* control = m_recording ? m_recording().control : nullptr;
    if (control != nullptr && (control->recording() || control->paused())) {
        window->ToggleRecord();
        return;
    }
    // A cancelled dialog leaves the file chosen before, or a beep.
    window->RecordFileSelect();
    window->ToggleRecord();
}
