#pragma once

#include "visual/chime_motion.h"

#include <QImage>
#include <QWidget>

#include <array>

class EngineEvents;
class SoundSettings;
class WindowTimers;

// The chimes window "Chimes": six tubes hanging from a top piece, in a row or
// in a circle, that swing when the playing mood's instruments start notes.
// Pushes come from the engine's note starts (main thread) and add force; the
// window's timer (ten ticks a second, running only while the window is
// shown) steps the motion and repaints. Closing it by hand switches the
// chimes off through the core's sound settings. Main thread only.
class ChimeWindow : public QWidget {
    Q_OBJECT
public:
    ChimeWindow(EngineEvents& engine, SoundSettings& sound, WindowTimers* timers, QWidget* parent = nullptr);
    ~ChimeWindow() override;

    // Sizes the window from the saved scales, starts the animation and shows it.
    void Startup();
    // Stops the animation and closes the window.
    void ShutDown();
    // Rest positions and scaled pictures for the arrangement and the scales.
    Q_INVOKABLE void SetupChimeSize();
    // A note of this velocity pushes a random tube.
    void ChimeMove(int velocity);
    // One animation step.
    void ChimeTimer();

    const ChimeMotion& motion() const { return m_motion; }
    QPoint tubePosition(int i) const { return m_tubePos[i]; }
    QPoint topPosition() const { return m_topPos; }
    bool timerRunning() const;
    // Where the pictures are read from (read again at the next show); empty:
    // beside the program.
    static void setPictureFolder(const QString& folder);

Q_SIGNALS:
    // The context menu chose another arrangement (0 linear, 1 circular).
    void arrangementChosen(int arrangement);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void stopTimer();
    void collide();

    SoundSettings& m_sound;
    WindowTimers* m_timers;
    ChimeMotion m_motion;
    ChimeLayout m_layout;
    std::array<QImage, ChimeMotion::kTubes> m_tube;
    QImage m_top;
    std::array<QPoint, ChimeMotion::kTubes> m_tubePos;
    QPoint m_topPos;
    // The shaded backdrop, made again only when the size or the scheme's
    // background colour changes.
    QImage m_backdrop;
    QColor m_backdropColour;
};
