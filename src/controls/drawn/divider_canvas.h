#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class DrawnLook;

// Paints the splitter's grip: for a sideways splitter three vertical lines
// near the bottom in the colour for text on the window background; for an
// up-and-down splitter a bar shaded by 0.15 with a dimple in the middle.
// background is the scheme's window background as shown.
void paintDividerGrip(QPainter& g, bool horizDrag, int grabAreaHeight, const QColor& background, const QColor& ink);

// The program's splitter (DividerCanvas): a thin widget between two sibling
// controls that the user drags to share the room between them. It resizes
// control2 (left of it or above it), moves and resizes control1 (right of it
// or below it), keeps itself at the seam and raises Change; the window reads
// controlLength there. Not a QSplitter: the windows lay out absolutely.
// Main thread only.
class DividerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DividerCanvas(QWidget* parent = nullptr, const DrawnLook* look = nullptr);

    // Applies a drag step to control2's current length and returns its new
    // length, limited to adjMin..adjMax (adjMin wins when they cross); moves
    // and resizes control1 and the splitter. Does not set control2's size.
    // A failure (no control1 or control2) goes to the error handler and
    // gives the length unchanged.
    virtual int adjControl(int length, int delta);
    // Raises Change without a drag.
    virtual void forceChange();

    bool HorizDrag = false; // dragged sideways, sizing widths
    QPointer<QWidget> control1; // after the splitter: moved and resized
    QPointer<QWidget> control2; // before the splitter: resized
    int controlLength = 0; // control2's size after the last drag step
    int adjMin = 0;
    int adjMax = 32000;
    int theMargin = 0;
    bool includeGrabMarkings = true;
    int theSpace = 0;
    int horizGrabMarkingsAreaHeight = 30;

    // The window's maximum height, which an up-and-down drag fills below
    // control1 (less theMargin). None: the window's maximum height when it
    // has one, else its height.
    std::function<int()> maxHeight;

    void setLook(const DrawnLook* look);

Q_SIGNALS:
    void Change();
    void Open();
    void MouseUp(int x, int y);

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    const DrawnLook& look() const;
    int windowMaxHeight() const;
    Qt::CursorShape restingCursor() const;

    const DrawnLook* m_look = nullptr;
    int DragStart = 0;
    bool m_dragging = false;
    bool m_opened = false;
};
