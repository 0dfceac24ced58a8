#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Keeps the copy arrow shown while a drag lingers over a place that would
// copy: drag-over handlers call Copy, drag-exit and drop handlers Standard.
// Drop targets also accept with Qt::CopyAction, which is what sets the
// cursor of a system drag; this timer only covers the program's own
// override cursor. Main thread only.
class CopyCursorTimer : public QObject {
    Q_OBJECT
public:
    // How the cursor is set (0 arrow, 1 copy arrow); by default
    // GlobalMethods::SetCursor. fast chooses 50 ms ticks over 100 ms; by
    // default the processor test decides.
    using CursorSetter = std::function<void(int)>;
    explicit CopyCursorTimer(QObject* parent = nullptr);
    CopyCursorTimer(CursorSetter setter, bool fast, QObject* parent = nullptr);

    // Sets the copy cursor at once and starts repeating, unless already
    // repeating: the many drag-over events neither restart the timer nor
    // set the cursor themselves.
    void Copy();
    // Stops the timer and puts the plain arrow back.
    void Standard();

    bool isRepeating() const { return mTimer.isActive(); }
    int period() const { return mTimer.interval(); }
    // The tick, callable directly.
    void tick();

private:
    CursorSetter mSetter;
    QTimer mTimer;
};
