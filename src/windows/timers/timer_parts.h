#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QContextMenuEvent;
class QWidget;
struct SliderModel;

// What the timer windows share. Main thread only.
namespace TimerParts {

// The text size of a control, in pixels.
void setTextSize(QWidget* widget, int size);

// A time slider in the small style: steps 0..maximum, each worth scale,
// moving live, its thumb pointing down, numbers from 0 to endDigit under the
// track every digitSpacing with a tick every tickSpacing, captioned label.
void styleTimeSlider(SliderModel& s, int maximum, double scale, int endDigit, int digitSpacing, int tickSpacing,
    const QString& label);

// Shows the contextual menu of items ("-" a separator) at the event's place
// and hands the chosen item's text to chosen.
void showContextMenu(QWidget* over, QContextMenuEvent* event, const QStringList& items,
    const std::function<void(const QString&)>& chosen);

} // namespace TimerParts
