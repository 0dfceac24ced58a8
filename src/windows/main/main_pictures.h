#pragma once

#include "controls/widgets/widget_accessibility.h"

#include <QRect>
#include <QWidget>

#include <functional>

class QPainter;

// The pictures the main window draws itself: the volumes, recording and
// picture buttons' faces, and the plain canvas of the speaker symbol.
namespace MainPictures {

enum class Kind { Mix, Recording, Scene };

// Draws the picture stretched over rect; darkened (black laid over it at
// 40 percent) while pressed.
void paint(QPainter& g, Kind kind, const QRect& rect, bool pressed);

// A plain canvas: everything it shows comes from its painter.
class SpeakerCanvas : public QWidget, public AccessibleWidgetInfo {
public:
    explicit SpeakerCanvas(QWidget* parent = nullptr);
    std::function<void(QPainter& g)> painter;
    // The number of waves shown, for the accessibility layer.
    std::function<int()> level;

    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    QString accessibleText() const override { return QStringLiteral("Overall Volume level"); }
    QString accessibleValue() const override { return level ? QString::number(level()) : QString(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace MainPictures
