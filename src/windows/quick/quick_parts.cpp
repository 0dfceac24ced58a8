#include "windows/quick/quick_parts.h"

#include "controls/sliders/slider_presets.h"
#include "controls/sliders/super_slider.h"
#include "undo/widgets/undo_window.h"

#include <QAction>

#include <QPainter>

namespace QuickParts {

void styleVolumeSlider(SuperSlider* slider, const QString& label)
{
    SliderModel& s = slider->model();
    SetUpPlainSlider(s, 0, 100);
    s.HasLabel = true;
    s.Label = label;
    slider->TrackSetup();
    slider->SetValue(50);
}

void addEditKeys(UndoWindow* window)
{
    // Every key the desktop gives Undo and Redo: the first alone is Ctrl+Y
    // for Redo on some desktops, and the menu bar's Ctrl+Shift+Z would then
    // do nothing here.
    auto* undo = new QAction(window);
    undo->setShortcuts(QKeySequence::Undo);
    QObject::connect(undo, &QAction::triggered, window, [window] { window->EditUndoAction(); });
    auto* redo = new QAction(window);
    redo->setShortcuts(QKeySequence::Redo);
    QObject::connect(redo, &QAction::triggered, window, [window] { window->EditRedoAction(); });
    window->addActions({ undo, redo });
}

PaintCanvas::PaintCanvas(QWidget* parent)
    : QWidget(parent)
{
    ControlAccessibility::install();
}

void PaintCanvas::paintEvent(QPaintEvent*)
{
    if (!painter)
        return;
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    painter(g);
}

} // namespace QuickParts
