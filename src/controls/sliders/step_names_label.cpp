#include "controls/sliders/step_names_label.h"

#include "controls/sliders/super_slider.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

StepNamesLabel::StepNamesLabel(QWidget* parent)
    : QLabel(parent)
{
}

void StepNamesLabel::setSlider(SuperSlider* slider)
{
    if (m_slider != nullptr)
        m_slider->removeEventFilter(this);
    m_slider = slider;
    if (m_slider != nullptr)
        m_slider->installEventFilter(this);
    update();
}

QStringList StepNamesLabel::names() const
{
    return text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool StepNamesLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_slider && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        update();
    return QLabel::eventFilter(watched, event);
}

void StepNamesLabel::paintEvent(QPaintEvent* event)
{
    const auto* slider = qobject_cast<const SuperSlider*>(m_slider.data());
    if (slider == nullptr || slider->window() != window()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    const SliderModel& model = slider->model();
    const QStringList steps = names();
    const Qt::Alignment align = Qt::AlignHCenter | (alignment() & Qt::AlignVertical_Mask);
    for (int i = 0; i < steps.size(); ++i) {
        // The thumb's middle at the step, where the slider paints it.
        const QPoint thumb(model.thumbMiddleAt(model.Minimum + i), 0);
        const int x = mapFrom(window(), slider->mapTo(window(), thumb)).x();
        // A box wide enough for any name, centred on that pixel's middle
        // (the thumb is drawn as wide on either side of it).
        const QRect place(x - width(), 0, 2 * width() + 1, height());
        style()->drawItemText(&p, place, int(align), palette(), isEnabled(), steps[i], foregroundRole());
    }
}
