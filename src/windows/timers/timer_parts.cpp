/*
 * Gives the timer windows a common look for text and sliders and a one-shot pop-up menu; nothing
 * is kept between calls.
 */
#include "windows/timers/timer_parts.h"

#include "controls/sliders/slider_presets.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QWidget>

namespace TimerParts {

void setTextSize(QWidget* widget, int size)
{
    // Starts from the widget's own font, so family and weight survive and the pixel size alone
    // changes.
    QFont font = widget->font();
    font.setPixelSize(size);
    widget->setFont(font);
}

void styleTimeSlider(SliderModel& s, int maximum, double scale, int endDigit, int digitSpacing, int tickSpacing,
    const QString& label)
{
    // The preset goes first, since the fields below adjust what it sets up. The caller runs
    // TrackSetup afterwards, as TimerSheet does.
    SetUpPlainSlider(s, 0, maximum);
    s.valueScaleFactor = scale;
    s.valueOffset = 0;
    s.PointsDownRight = true;
    s.TickDigits = true;
    s.StartDigit = 0;
    s.EndDigit = endDigit;
    s.DigitSpacing = digitSpacing;
    s.TickSpacing = tickSpacing;
    s.DigitSize = 10;
    s.HasLabel = true;
    s.Label = label;
    s.TextSize = 13;
    s.Bold = false;
    s.LogValue = false;
}

void showContextMenu(QWidget* over, QContextMenuEvent* event, const QStringList& items,
    const std::function<void(const QString&)>& chosen)
{
    QMenu menu(over);
    for (const QString& item : items) {
        if (item == QLatin1String("-"))
            menu.addSeparator();
        else
            menu.addAction(item);
    }
    // A dismissed menu returns null, so chosen is not called.
    if (QAction* action = menu.exec(event->globalPos()))
        chosen(action->text());
    event->accept();
}

} // namespace TimerParts
