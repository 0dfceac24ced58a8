#pragma once

#include "controls/drawn/button_face.h"

#include <QImage>
#include <QWidget>

#include <optional>

class DrawnLook;

// The program's own button (ButtonCanvas): a widget that draws its whole face
// from its properties (ButtonFace) on every paint, and acts as a push button,
// a toggle or a latch. It is no QAbstractButton on purpose: a release outside
// the button still counts as a click. A right click (the contextual click)
// neither presses it nor acts. Tab gives it the keyboard focus (a click does
// not, so a list keeps the focus its commands act on); focused, it shows the
// focus mark and Space presses it as a click does (ControlKeys). A window
// whose keys are its own (the piano keyboard) takes the focus policy back.
// Main thread only.
class ButtonCanvas : public QWidget, public ButtonFace {
    Q_OBJECT
public:
    // look: where the colours come from; none: the program's colour scheme.
    explicit ButtonCanvas(QWidget* parent = nullptr, const DrawnLook* look = nullptr);

    // A new picture of the current size; a resize calls it again.
    virtual void SetUp();
    // The face drawn into the picture: the picture, or a null image when
    // there is nothing to draw (empty size) or the drawing failed.
    virtual QImage makeButton();
    QImage makeButton(const QString& label, const QString& text, const QColor& colour, bool pressedNow);

    bool IsEnabled() const { return mIsenabled; }
    // Also the widget's own enabled state; redraws at once.
    void setIsEnabled(bool enabled);
    bool Value() const { return mValue; }
    // Marks the button for redrawing; raises nothing, so code that sets the
    // value is never taken for a click.
    void setValue(bool value);

    // What screen readers hear as the button's on/off state when it is not
    // Value (a Mute button whose value is "sound on", a Pause button whose
    // face shows the play state): the button then reads as a toggle (a check
    // box) in that state. None: a toggle reads its Value, a push button has
    // no state.
    std::optional<bool> accessibleChecked() const { return m_accessibleChecked; }
    void setAccessibleChecked(std::optional<bool> checked);
    // What screen readers hear of the face's two text lines where they read
    // otherwise than one after the other (a phrase broken to fit: "No
    // Moods" over "Scheduled" is "No Moods Scheduled"). Empty: the lines.
    QString accessibleLines() const { return m_accessibleLines; }
    void setAccessibleLines(const QString& words) { m_accessibleLines = words; }

    bool isPressed() const { return pressed; }
    QColor finalButtonColor() const { return m_finalButtonColor; }
    const QImage& picture() const { return Pic; }
    const QImage& mask() const { return myMask; }

    // True from a mouse-down until after the Action of its mouse-up; cleared
    // when the mouse leaves the button.
    bool userClicked = false;

    // A press and release in the middle, as a click would (the accessibility
    // layer's press action).
    void click();

    void setLook(const DrawnLook* look);
    const DrawnLook& look() const;

Q_SIGNALS:
    void Open();
    void Action();
    void MouseUp(int x, int y);
    void MouseEnter();
    void MouseExit();
    // After the face, so a handler can draw on top.
    void Paint(QPainter* g);

protected:
    // Each raises its signal; a subclass handles the event and then calls
    // the base, as the owner's handler runs after the button's.
    virtual void onOpen();
    virtual void onMouseEnter();
    virtual void onMouseExit();
    virtual void onMouseUp(int x, int y);

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

    std::optional<bool> m_accessibleChecked;
    QString m_accessibleLines;
    bool pressed = false;
    bool mValue = false;

private:
    void mouseDown();
    void mouseUp(int x, int y);
    void entered();
    void exited();

    const DrawnLook* m_look = nullptr;
    bool mIsenabled = true;
    bool m_opened = false;
    bool m_mouseInside = false;
    bool m_mouseHeld = false;
    QImage Pic;
    QImage myMask;
    QColor m_finalButtonColor { Qt::black };
};

// The small red close box of the mini controller (CloseButtonClass): an
// oval in dark red that shows "x" on bright red while the mouse is over it
// and closes its window on mouse-up, after its own MouseUp. Screen readers
// hear "Close", with the mouse over it or not.
class CloseButtonClass : public ButtonCanvas {
    Q_OBJECT
public:
    explicit CloseButtonClass(QWidget* parent = nullptr, const DrawnLook* look = nullptr);

protected:
    void onMouseEnter() override;
    void onMouseExit() override;
    void onMouseUp(int x, int y) override;
};
