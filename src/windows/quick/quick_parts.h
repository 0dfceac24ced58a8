#pragma once

#include "controls/widgets/widget_accessibility.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;
class SuperSlider;
class UndoWindow;

// What the quick control windows share: the look of their drawn buttons and
// sliders, and a plain painted canvas (speaker symbols, tempo marks).
// Main thread only.
namespace QuickParts {

// A 0..100 volume slider in the small style: live, no tick marks, its
// caption shown, starting at 50.
void styleVolumeSlider(SuperSlider* slider, const QString& label);

// Ctrl+Z and Ctrl+Shift+Z undo and redo the window's own history while it
// is active. For sheets and other modal windows only, which take none of
// the menu bar's keys (WindowKeyboard::Plan::menuKeys): in a window that
// takes them, these and the bar's Undo and Redo would share their keys, and Qt
// runs neither of two enabled shortcuts on one key.
void addEditKeys(UndoWindow* window);

// A canvas that shows what its painter draws; screen readers hear its name
// and, when given, its value (a speaker's number of waves).
class PaintCanvas : public QWidget, public AccessibleWidgetInfo {
public:
    explicit PaintCanvas(QWidget* parent = nullptr);
    std::function<void(QPainter& g)> painter;
    std::function<QString()> value;

    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    QString accessibleText() const override { return accessibleName(); }
    QString accessibleValue() const override { return value ? value() : QString(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace QuickParts
