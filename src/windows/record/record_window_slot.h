#pragma once

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QAction;
class RecordWindow;
class Recording;

// The recording window's place in the program: registers its window slot,
// so Window > Audio Record, the tray item and the main window's Record
// button reach it, and answers Mood > Record Audio... The window is made
// when first shown, over the core's recording once the program's engine
// runs, and deleted when closed (the recording lives in the core, and a close
// ends one first); the next show makes a new one. Main thread only.
class RecordWindowSlot {
public:
    explicit RecordWindowSlot(Recording& recording);
    ~RecordWindowSlot();
    RecordWindowSlot(const RecordWindowSlot&) = delete;
    RecordWindowSlot& operator=(const RecordWindowSlot&) = delete;

    // The window while it exists, else nullptr.
    RecordWindow* window() const { return m_window.get(); }
    // The window has no menu bar of its own: these shared items, whose keys
    // act on it, are given to every new window.
    void setMenuItems(const QList<QAction*>& items);
    // Given to every new window before it is first shown, after its items
    // (a test answers the window's own dialogs there).
    std::function<void(RecordWindow&)> prepare;

    // Record Audio...: with the window shown it comes to the front and a
    // recording under way pauses or resumes, else a file is asked for and
    // the recording starts; a hidden window is shown.
    void audioRecording();

private:
    void startUp();
    void discardClosedWindow();

    Recording& m_recording;
    QList<QAction*> m_menuItems;
    std::unique_ptr<RecordWindow> m_window;
    // What a deletion waits on: it goes with the slot.
    QObject m_guard;
};
