#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AddPicWindow;
class QAction;
class GlimWaverCore;
class SceneListWindow;
class SceneState;
class SceneWindow;
class WindowTimers;

// The picture windows' place in the program: registers the slots of the
// picture window and the picture list, so the menus, the tray, the toolbar
// and the main window's Picture button reach them, makes each window when it
// is first shown (and the import's progress window they share), and takes
// the slots back when it goes. A picture window the user closes is
// deleted, and the memory it held given back. Main thread only.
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
    // The picture list while it exists, else nullptr; shows it (making it on
    // first use); opens or closes it (the "Picture List" command: a close
    // from here keeps the size stored before).
    SceneListWindow* listWindow() const;
    void startUpList();
    void toggleList();
    // The progress window of imports, made on first use.
    AddPicWindow& importer();
    // The program quits: closing the window now keeps its "shown" switch.
    void setQuitting();
    // The shared menu items whose keys act on the picture window (it has no
    // menu bar of its own), given to every picture window made after this.
    void setMenuItems(const QList<QAction*>& items);

private:
    void discardClosedWindow();

    SceneState& m_scenes;
    GlimWaverCore& m_core;
    std::function<WindowTimers*()> m_timers;
    QList<QAction*> m_menuItems;
    std::unique_ptr<AddPicWindow> m_importer;
    std::unique_ptr<SceneWindow> m_window;
    std::unique_ptr<SceneListWindow> m_list;
};
