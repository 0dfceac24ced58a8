#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class GlimWaverCore;
class SceneState;
class SceneWindow;
class WindowTimers;

// The picture window's place in the program: registers its window slot, so
// the menus, the tray, the toolbar and the main window's Picture button
// reach it, makes the window when it is first shown, and takes the slot back
// when it goes. Main thread only.
class SceneWindowSlot : public QObject {
    Q_OBJECT
public:
    // timers: the program's window timers once they exist, else nullptr.
    SceneWindowSlot(SceneState& scenes, GlimWaverCore& core, std::function<WindowTimers*()> timers,
        QObject* parent = nullptr);
    ~SceneWindowSlot() override;

    // The window while it exists, else nullptr.
    SceneWindow* window() const;
    // Shows the window (making it on first use) with its stored place.
    void startUp();
    // The program quits: closing the window now keeps its "shown" switch.
    void setQuitting();
    // What the window's Help item opens.
    void setHelp(std::function<void()> help);

private:
    SceneState& m_scenes;
    GlimWaverCore& m_core;
    std::function<WindowTimers*()> m_timers;
    std::function<void()> m_help;
    std::unique_ptr<SceneWindow> m_window;
};
