#pragma once

#include <QObject>

#include <functional>
#include <memory>

class eventTimerClass;

// The timers of the windows that move on their own, ten times a second each:
// the chimes' animation, the piano keyboard's keys and the scrolling of the
// information lines (the main window's two and the picture window's). They
// run on the program's timer service (CarbonTimer), so tests drive them on
// virtual time, and they announce their ticks as signals the windows connect
// to. A tick does nothing while a file is being saved or while the same
// tick's work is still under way (a wait inside it lets timers fire); a
// failure in the work goes to the error handler.
// Create once the timer service is installed (the sound engine installs it)
// and destroy before it goes. Main thread only.
class WindowTimers : public QObject {
    Q_OBJECT
public:
    // Creates and installs the three timers, dormant.
    explicit WindowTimers(QObject* parent = nullptr);
    ~WindowTimers() override;

    // Arms the ticker; the chimes' and the keyboard's timers start from
    // their windows.
    void startTimers();
    // Makes all three dormant.
    void stopTimers();

    // The ticks, as the timers call them.
    void DoChimeUpdate();
    void DoPianoKeyUpdate();
    // Steps the main window's two information lines in lockstep (a line that
    // is behind in its scroll phase is stepped alone until it catches up) and
    // the picture window's line while that window is visible.
    void DoMarqueeScroll();

    // The phase 0..3 of the main window's information line 0 or 1; empty: 0.
    std::function<int(int line)> marqueeScrollState;
    // Whether the picture window shows its information line; empty: it does not.
    std::function<bool()> sceneLineShown;

    eventTimerClass& theChimeTimer() { return *m_chime; }
    eventTimerClass& theKeyboardTimer() { return *m_keyboard; }
    eventTimerClass& theMarqueeScrollTimer() { return *m_marquee; }

Q_SIGNALS:
    // One animation step of the chimes window.
    void ChimeTimer();
    // Ends the piano keyboard's notes whose computer key is no longer held.
    void PianoKeyTimer();
    // One scroll step of the main window's information line 0 or 1.
    void MarqueeUpdate(int line);
    // One scroll step of the picture window's information line.
    void SceneInfoUpdate();

private:
    template <class Work> void guarded(bool& alreadyHere, Work work);

    std::unique_ptr<eventTimerClass> m_chime;
    std::unique_ptr<eventTimerClass> m_keyboard;
    std::unique_ptr<eventTimerClass> m_marquee;
    bool m_chimeHere = false;
    bool m_pianoKeyHere = false;
    bool m_marqueeHere = false;
};
