#pragma once

#include "pictures/picture_reader.h"
#include "platform/menus/menu_commands.h"
#include "undo/widgets/undo_window.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

class AddPicWindow;
class ButtonCanvas;
class UndoableButtonCanvas;
class GlimWaverCore;
class MarqueeCanvas;
class ProgressbarCanvas;
class QAction;
class QMenu;
class SceneState;
class ScrollingTextCanvas;
class WindowTimers;

// The picture window: the current picture as large as the window allows,
// under a two-line information ticker (the picture's title and the playing
// mood), the picture timer's bar and the back, forward and timer buttons.
// It reads the pictures through SceneState and the mood through the core,
// changes them only through their commands and redraws on their signals.
// The picture is read from its file at each display, on a thread of its own
// (PictureReader), and decoded at the size it is shown at: the window holds
// one decoded picture (two while the next one is read) and shows the one
// before until the next one is read. A resize that needs another size
// reads the picture again. Main thread only.
class SceneWindow : public UndoWindow, public MenuCommandTarget {
    Q_OBJECT
public:
    SceneWindow(SceneState& scenes, GlimWaverCore& core, WindowTimers* timers, QWidget* parent = nullptr);
    ~SceneWindow() override;

    // Takes the stored place and size, shows the window and brings the
    // timer controls in step.
    void StartUp();
    // Shows picture n (the spare picture when n names no picture or its
    // file cannot be shown) and rebuilds the ticker. The picture is read
    // meanwhile: it is fitted and painted when it comes.
    void DisplayPict(int n);
    // Whether a picture asked for is still being read.
    bool readingPicture() const { return m_reader.reading(); }
    // Fits the picture area into the window (and the window to the picture
    // with auto size).
    Q_INVOKABLE void AdjPic();
    void SetupSceneMarquee();
    void UpdateSceneGWname();

    // What the ticker shows: the picture line and the mood line.
    QString pictureLine() const;
    QString moodLine() const;
    const QImage& scenePic() const { return m_scenePic; }
    bool showingSpare() const { return m_spare; }
    // The context menu as it stands now (the caller owns it).
    QMenu* makeContextMenu(QWidget* parent);
    // Carries out the context menu's item of that text, in lower case.
    void contextMenuAction(const QString& text);
    // Whether the program is quitting: a close then keeps the window's
    // "shown" switch for the next start.
    void setQuitting(bool quitting) { m_quitting = quitting; }

    // The import runs' progress window (adding and dropping); none: nothing is taken in.
    AddPicWindow* importer = nullptr;

    // Deletes the current picture, after asking (the Delete command).
    void Clear();

    // MenuCommandTarget: Delete, Add Picture File(s) and Picture Timer (the
    // undo window's own pass keeps its name). The last two stay on while
    // another window is in front.
    using UndoWindow::EnableMenuItems;
    bool MenuAction(const QString& name, int index) override;
    void EnableMenuItems(MenuItemStates& items) override;
    bool HasMenuHandler(const QString& name) const override;
    bool AnswersFromBehind(const QString& name) const override;
    // The shared menu items whose keys act on this window. The Set Picture
    // Timer button follows "TimersSceneTimer": greyed exactly while it is.
    void takeMenuItems(const QList<QAction*>& items);

    QWidget* SceneCanvas = nullptr;
    MarqueeCanvas* Marquee = nullptr;
    ScrollingTextCanvas* SceneInfoCanvas = nullptr;
    UndoableButtonCanvas* SceneTimerOnButtonCanvas = nullptr;
    ButtonCanvas* SceneTimerSetButtonCanvas = nullptr;
    ProgressbarCanvas* SceneProgressbarCanvas = nullptr;
    ButtonCanvas* SceneListWindowButtonCanvas = nullptr;
    UndoableButtonCanvas* ForwardSceneButtonCanvas = nullptr;
    UndoableButtonCanvas* BackSceneButtonCanvas = nullptr;

Q_SIGNALS:
    // Opens or closes the picture list (its button, the context menu, a
    // double-click on the picture); unconnected, the list's item is off.
    void listToggleAsked();
    // Gives the picture list the focus (Tab, a double-click while it shows).
    void listFocusAsked();
    // The window has closed (not when it hides for a quit's close).
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Never cancels; notes whether a quit closes the window.
    bool CancelClose(bool appQuitting) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Whether the picture list can be opened from here.
    bool listToggles() const;
    void buildControls();
    void layoutControls();
    void UpdateSceneTimer();
    QSize readLimit() const;
    PictureReader::Shown shownAs() const;
    // Asks for the picture at m_picturePath as the window shows it now.
    void readPicture();
    // Takes the picture read (null: the spare picture) and fits it.
    void showPicture(const QImage& picture, QSize own);
    // Reads the picture on show again when the window shows it at another size.
    void readAgainIfResized();

    SceneState& m_scenes;
    GlimWaverCore& m_core;
    QPointer<WindowTimers> m_timers; // told when the information line shows
    PictureReader m_reader;
    QImage m_scenePic;
    QSize m_pictureSize; // the picture's own size, for its proportions
    QString m_picturePath; // the file of the picture on show or asked for
    PictureReader::Shown m_readFor; // how it was to be shown when last asked for
    bool m_spare = true;
    bool m_quitting = false;
    bool m_closedByQuit = false; // the close under way is a quit's
    bool m_isMaximized = false;
    bool m_fitting = false;
};
