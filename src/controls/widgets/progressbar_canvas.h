#pragma once

#include "controls/widgets/widget_accessibility.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

// The thin play-time bar of the mood timer and the picture timer: elapsed
// time at the left, total time at the right, a rounded bar filled in
// proportion and a centred mode text ("Play In Order", "Show Shuffled" ...).
// The bar keeps no elapsed time of its own: its paint raises Paint, and the
// owner's slot draws it with UpdateProgressbar and DisplayMode on the painter
// it is given (a direct connection, so the painter is alive). Screen readers
// hear the mode text as its name and the time last shown (or given with
// setElapsed) as its value, read as text ("00:10 of 01:00"): it is no
// progress bar to them, which they would call out in percent every few
// seconds while the timer runs, in numbers the bar never draws. The colour
// scheme's recolouring sets its colour by name (setColor). Main thread only.
class ProgressbarCanvas : public QWidget, public AccessibleWidgetInfo {
    Q_OBJECT
public:
    explicit ProgressbarCanvas(QWidget* parent = nullptr);

    bool TimerOn = false; // the bar and the right-hand margin are drawn
    QString theMethod; // first word of the mode text: "Play", "Show"
    bool Bold = true;

    int TotalTime() const { return mTotalTime; }
    // Keeps 32 pixels free at the right for the total below 6000 s, else 38.
    void setTotalTime(int seconds);

    // Draws bar, times and mode text. A total of 0 or less draws the 1-pixel
    // minimum fill instead of dividing by it.
    void UpdateProgressbar(QPainter& g, int elapsed);
    // The elapsed-part colour; the text colour and the bar colour follow
    // from it (saturation and brightness each moved 0.2 toward the middle).
    Q_INVOKABLE void setColor(const QColor& c);
    // The elapsed time, for screen readers, when the bar is not drawn.
    void setElapsed(int seconds);
    // 0 shuffled, 1 in order, 2 count marked, 3 time of day; other modes
    // keep the previous word. Inside a paint it draws on that painter,
    // otherwise it repaints the bar.
    void DisplayMode(int mode, int count);

    QString ModeName() const { return mModeName; }
    // The mode text as last drawn: ModeName whole, at a smaller size where
    // the room asks for it (down to TextFit::kSmallestPixels), shortened in
    // the middle only where not even that fits.
    QString shownMode() const { return mShownMode; }
    int timeStrPad() const { return mTimeStrPad; }
    // Baseline of all texts: half the height plus 4 (10 on a 12-pixel bar).
    int textBottom() const { return height() / 2 + 4; }
    int TextLeft() const { return mTextLeft; }
    QColor backColor() const { return mBackColor; }
    QColor barColor() const { return mBarColor; }
    QColor textColor() const { return mTextColor; }
    // The elapsed part's width in a bar w pixels wide.
    int fillWidth(int width, int elapsed) const;

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return QStringLiteral("Progress"); }
    // The play mode it draws ("Play In Order").
    QString accessibleCaption() const override;
    QString accessibleValue() const override;

Q_SIGNALS:
    void Paint(QPainter& g);
    void DoubleClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void showMode(QPainter& g);
    QFont textFont() const;

    int mTotalTime = 0;
    QColor mBackColor { Qt::black };
    QColor mTextColor { Qt::black };
    QColor mBarColor { Qt::black };
    int mTextLeft = 0;
    QString mModeName;
    QString mShownMode;
    int mTimeStrPad = 32;
    int mLastElapsed = 0;
    QPainter* mPainting = nullptr;
};
