#pragma once

#include <QWidget>


class ButtonCanvas;
class CloseButtonClass;
class GlimWaverCore;
class ListButton;
class QMenu;
class SuperSlider;
class backgroundcanvas;

// The mini controller: a small frameless palette above the document
// windows that steers playback without the main window: pause and play, the
// previous and next mood (with Alt: the previous and next picture), a pop-up
// of every mood, the overall volume, and a button that hides every document
// window and brings them back. It is half transparent while the mouse is
// elsewhere and moves when dragged by its body. Tab goes through its
// controls in reading order. Its controls are the core's commands and record
// no undo; it follows the core's signals.
// Main thread only.
class miniControlWindow : public QWidget {
    Q_OBJECT
public:
    explicit miniControlWindow(GlimWaverCore& core, QWidget* parent = nullptr);
    ~miniControlWindow() override;

    // Opens and fills the window at its kept place.
    void StartUp();
    // The pop-up anew: every mood by number, the playing one checked.
    void setupMoodSelectBox();

    // The context menu's items, top to bottom ("-" a separator).
    static QStringList contextItems();
    // Does the item of that text (compared in lower case).
    void contextMenuAction(const QString& text);

    backgroundcanvas* HeaderCanvas = nullptr;
    backgroundcanvas* miniControlCanvas = nullptr;
    CloseButtonClass* CloseButtonCanvas = nullptr;
    ButtonCanvas* GlimWaverButtonCanvas = nullptr;
    ButtonCanvas* BackMoodButtonCanvas = nullptr;
    ButtonCanvas* PausedMoodButtonCanvas = nullptr;
    ButtonCanvas* ForwardMoodButtonCanvas = nullptr;
    SuperSlider* MasterSuperSlider = nullptr;
    ListButton* MoodSelectBox = nullptr;

    // The opacity asked for while the mouse is elsewhere; shown at 0.5,
    // the least the windows allow.
    static constexpr double kAwayOpacity = 0.3;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void showPlayState();
    void showVolume();
    void stepMood(int step);
    void GlimWaverButtonCanvas_Action();
    void showHideCaption();

    GlimWaverCore& m_core;
};
