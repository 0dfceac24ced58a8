#include "windows/quick/quick_parts.h"

#include "controls/drawn/button_canvas.h"
#include "controls/sliders/super_slider.h"

#include <QPainter>

namespace QuickParts {

void styleButton(ButtonCanvas* button, const ButtonStyle& style)
{
    button->btnType = style.btnType;
    button->btnShape = style.btnShape;
    button->ButtonType = style.buttonType;
    button->RectButtonRadius = style.radius;
    button->addShadow = style.shadow;
    button->ShadeAmount = style.shade;
    button->ButtonColor = QColor::fromRgb(style.colour);
    button->addBorder = style.border;
    button->Bold = style.bold;
}

void styleVolumeSlider(SuperSlider* slider, const QString& label)
{
    SliderModel& s = slider->model();
    s.Minimum = 0;
    s.Maximum = 100;
    s.valueScaleFactor = 1.0;
    s.displayScaleFactor = 1.0;
    s.LiveScroll = true;
    s.small = true;
    s.TickMarks = false;
    s.HasLabel = true;
    s.showValue = false;
    s.Label = label;
    slider->TrackSetup();
    slider->SetValue(50);
}

PaintCanvas::PaintCanvas(QWidget* parent)
    : QWidget(parent)
{
    installWidgetAccessibility();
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
