#include "controls/sliders/super_slider.h"

#include "controls/sliders/control_drawing.h"
#include "controls/widgets/control_keys.h"
#include "services/appearance.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "state/window_colours.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

using GlobalMethods::truncated;

class SuperSlider::Hooks final : public SliderModel {
public:
    explicit Hooks(SuperSlider& slider)
        : m_slider(slider)
    {
    }

protected:
    void onValueChanged() override { m_slider.baseValueChanged(); }
    void onMouseDown(int x, int y) override { m_slider.baseMouseDown(x, y); }
    void onMouseUp(int x, int y) override { Q_EMIT m_slider.MouseUp(x, y); }
    void onMouseDrag(int x, int y) override { Q_EMIT m_slider.MouseDrag(x, y); }
    void onMouseEnter() override { m_slider.baseMouseEnter(); }
    void onMouseExit() override { m_slider.baseMouseExit(); }
    void redraw() override { m_slider.update(); }

private:
    SuperSlider& m_slider;
};

SuperSlider::SuperSlider(QWidget* parent)
    : QWidget(parent)
    , m_model(std::make_unique<Hooks>(*this))
{
    ControlAccessibility::install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover, false);
    m_thumb = ControlDrawing::thumbPicture(devicePixelRatioF());
}

SuperSlider::~SuperSlider() = default;

SliderModel& SuperSlider::model()
{
    return *m_model;
}
const SliderModel& SuperSlider::model() const
{
    return *m_model;
}

void SuperSlider::TrackSetup()
{
    ErrorReporter::Guarded([&] {
        m_model->setSize(width(), height());
        m_model->TrackSetup();
        m_thumb = ControlDrawing::thumbPicture(devicePixelRatioF());
    });
}

void SuperSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    TrackSetup();
}

QColor SuperSlider::myTextColor() const
{
    if (!isEnabled())
        return palette().color(QPalette::Disabled, QPalette::WindowText);
    if (useTextColor)
        return TextColor;
    return WinSchemes::ColorText(palette().color(QPalette::Window));
}

void SuperSlider::mousePressEvent(QMouseEvent* event)
{
    // A contextual click starts no press.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    m_pressed = m_model->press(at.x(), at.y());
    if (!m_pressed)
        event->ignore();
}

void SuperSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    m_model->drag(at.x(), at.y());
}

void SuperSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = false;
    const QPoint at = event->position().toPoint();
    m_model->release(at.x(), at.y());
}

bool SuperSlider::event(QEvent* event)
{
    // QWidget drops input to a disabled widget; the wheel is still taken
    // here (and the slider still tells its owner MouseUp).
    if (event->type() == QEvent::Wheel && !isEnabled()) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void SuperSlider::wheelEvent(QWheelEvent* event)
{
    // One step per notch: a notch is 120 units of angle; high-resolution
    // wheels and touchpads send parts of it, which add up here. Qt counts a
    // turn away from the user as positive; the slider's direction +1 is a
    // turn toward the user.
    const QPoint delta = event->angleDelta();
    const QPoint at = event->position().toPoint();
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    if (delta.x() != 0) {
        m_wheelRest.rx() += delta.x();
        while (std::abs(m_wheelRest.x()) >= 120) {
            const int notch = m_wheelRest.x() > 0 ? 1 : -1;
            m_wheelRest.rx() -= notch * 120;
            m_model->wheel(at.x(), at.y(), -notch, 0, shift);
        }
    } else if (delta.y() != 0) {
        m_wheelRest.ry() += delta.y();
        while (std::abs(m_wheelRest.y()) >= 120) {
            const int notch = m_wheelRest.y() > 0 ? 1 : -1;
            m_wheelRest.ry() -= notch * 120;
            m_model->wheel(at.x(), at.y(), 0, -notch, shift);
        }
    }
    event->accept();
}

void SuperSlider::keyPressEvent(QKeyEvent* event)
{
    const int steps = ControlKeys::valueSteps(event, m_model->Maximum - m_model->Minimum);
    if (steps == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    ErrorReporter::Guarded([&] {
        m_model->stepBy(steps);
        // A key holds no thumb: it is drawn as at rest once the step is done.
        if (!m_pressed)
            m_model->ThumbPressed = false;
    });
    update();
    event->accept();
}

void SuperSlider::enterEvent(QEnterEvent* event)
{
    if (Appearance::useTheFinger && isEnabled())
        setCursor(Qt::PointingHandCursor);
    m_model->enter();
    QWidget::enterEvent(event);
}

void SuperSlider::leaveEvent(QEvent* event)
{
    unsetCursor();
    m_wheelRest = {};
    m_model->exit();
    QWidget::leaveEvent(event);
}

void SuperSlider::setLabelColor(const QColor& colour)
{
    TextColor = colour;
    colourOwnLabels();
    update();
}

void SuperSlider::colourOwnLabels()
{
    const QColor text = myTextColor();
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, text);
        label->setPalette(pal);
    }
}

void SuperSlider::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        m_model->setEnabled(isEnabled());
        // Captions placed on the slider follow it (Qt already disables them).
        colourOwnLabels();
    }
    QWidget::changeEvent(event);
}

void SuperSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Q_EMIT Paint(&p);
    ErrorReporter::Guarded([&] {
        using namespace ControlDrawing;
        SliderModel& m = *m_model;
        const bool on = isEnabled();
        const QColor text = myTextColor();
        if (m.AutoShade)
            shade(p, rect(), palette().color(QPalette::Window), 0.4);

        // The track: a small-slider groove from the left margin to the right one.
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track(m.LeftMargin + 0.5, m.SliderTop + 0.5, width() - m.RightMargin - m.LeftMargin - 1,
            m.SliderBottom - m.SliderTop - 1);
        p.setPen(QPen(on ? kTrackBorder : kTrackBorderDisabled, 1));
        p.setBrush(on ? kTrackFill : kTrackFillDisabled);
        p.drawRoundedRect(track, 2, 2);
        p.setRenderHint(QPainter::Antialiasing, false);

        if (!m.Round) {
            if (m.TickDigits) {
                const auto ticks = m.ticks();
                p.setFont(pixelFont(font(), m.DigitSize, m.Bold));
                const QFontMetrics fm(p.font());
                const int y0 = m.tickStartY();
                const int baseline = m.digitBaseline();
                p.setPen(text);
                for (const auto& tick : ticks) {
                    if (tick.labelled) {
                        p.drawText(
                            m.digitTextX(tick.x, fm.horizontalAdvance(tick.text)), baseline, tick.text);
                    }
                    int y1 = m.PointsDownRight ? y0 + 2 : y0 - 2;
                    if (tick.labelled && m.PointsDownRight)
                        y1 = y0 + 4;
                    p.drawLine(tick.x, y0, tick.x, y1);
                }
            } else if (m.TickMarks && m.NumTickMarks > 0) {
                // Plain marks spread along the track.
                p.setPen(text);
                const int y0 = m.tickStartY();
                const int y1 = m.PointsDownRight ? y0 + 2 : y0 - 2;
                for (int i = 0; i < m.NumTickMarks; ++i) {
                    const double f = m.NumTickMarks > 1 ? double(i) / (m.NumTickMarks - 1) : 0.0;
                    const int x = GlobalMethods::rounded(f * m.trackWidth + 6 + m.LeftMargin);
                    p.drawLine(x, y0, x, y1);
                }
            }
        }

        if (m.HasLabel) {
            p.setFont(pixelFont(font(), m.TextSize, m.Bold));
            const int w = QFontMetrics(p.font()).horizontalAdvance(m.Label);
            p.setPen(text);
            p.drawText((width() - w) / 2, m.LabelY, m.Label);
        }

        // The thumb, with a dot whose hue runs from red at Minimum to blue at
        // Maximum, darker while held.
        int w = m.GetCoordsFromValue(m.value());
        const double fraction = m.fraction();
        QColor box = kValueBox;
        double brightness = 1.0;
        if (m.ThumbPressed) {
            brightness = 0.7;
            if (m.knobAlert)
                box = kValueBoxAlert;
        }
        double saturation = on ? 1.0 : 0.0;
        if (w < m.LeftMargin + 6) {
            w = 4;
            saturation = 0;
            brightness = 0;
        } else if (w > m.trackRight) {
            w = m.trackRight + 2;
            saturation = 0;
            brightness = 1;
        }
        const double hue = std::clamp(fraction * 0.7, 0.0, 1.0);
        const QColor dot = QColor::fromHsvF(float(hue), float(saturation), float(brightness));
        const QPoint thumbAt
            = m.IsHorizontal ? QPoint(w - 5, m.SliderTop - 3) : QPoint(m.SliderTop - 3, w - 5);
        p.drawPixmap(thumbAt, m_thumb);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(QRectF(thumbAt.x() + 4, thumbAt.y() + 4, 3, 3));
        p.setRenderHint(QPainter::Antialiasing, false);
        // The focus mark rings the thumb, the part the keys move, clear of
        // the caption and the digits.
        ControlKeys::paintFocusMark(p, this, QRectF(thumbAt.x() - 3, thumbAt.y() - 3, 17, 17), 5);

        if (m.cursorIn && m.showValue) {
            const QString boxText = m.valueBoxText();
            p.setFont(pixelFont(font(), m.DigitSize != 0 ? m.DigitSize : m.TextSize, m.Bold));
            const QFontMetrics fm(p.font());
            const int textWidth = fm.horizontalAdvance(boxText);
            const int textHeight = fm.height();
            const int x = w < width() / 2 ? w + 10 : truncated(w - m.ThumbHalfWidth - textWidth - 5);
            const int n = (m.SliderHeight - textHeight) / 2;
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(box);
            p.drawRoundedRect(QRectF(x - 1, m.SliderTop + n, textWidth + 3, textHeight + 1), 2, 2);
            p.setPen(Qt::black);
            p.drawText(x, m.SliderBottom - n - 2, boxText);
        }
    });
}

namespace {

QString composedCaption(const QString& name, const QString& value)
{
    return name.isEmpty() ? value : name + QStringLiteral(" (") + value + QLatin1Char(')');
}

// A label's words on one line ("Horse Latitudes").
QString endWords(const QLabel* end)
{
    return end != nullptr ? end->text().simplified() : QString();
}

} // namespace

void SuperSlider::setCaption(const QString& name, const QString& value)
{
    m_captionName = name;
    m_captionValue = value;
    model().Label = composedCaption(name, value);
    update();
}

bool SuperSlider::captionCarriesValue() const
{
    return !m_captionValue.isEmpty() && model().Label == composedCaption(m_captionName, m_captionValue);
}

void SuperSlider::setAccessibleEnds(const QLabel* low, const QLabel* high)
{
    m_lowEnd = low;
    m_highEnd = high;
}

QString SuperSlider::accessibleCaption() const
{
    const SliderModel& m = model();
    if (!m.HasLabel)
        return {};
    return captionCarriesValue() ? m_captionName : m.Label;
}

QString SuperSlider::accessibleEnds() const
{
    const QString low = endWords(m_lowEnd);
    const QString high = endWords(m_highEnd);
    if (low.isEmpty() || high.isEmpty())
        return {};
    return low + QStringLiteral(" to ") + high;
}

QString SuperSlider::accessibleValue() const
{
    const SliderModel& m = model();
    if (!m_valueNames.isEmpty() && m.valueScaleFactor != 0.0) {
        const long step = std::lround(m.stepOf(m.value())) - m.Minimum;
        if (step >= 0 && step < m_valueNames.size())
            return m_valueNames.at(qsizetype(step));
    }
    if (m.HasLabel && captionCarriesValue())
        return m_captionValue;
    if (m.showValue)
        return m.valueBoxText();
    // The number drawn at the thumb, with the unit the slider has for it,
    // a word set off by a blank ("120 sec", "85%").
    const QString number = QString::number(m.drawnNumber());
    if (!m.units.isEmpty() && m.units.front().isLetter())
        return number + QLatin1Char(' ') + m.units;
    return number + m.units;
}

bool SuperSlider::accessibleRange(double& value, double& minimum, double& maximum) const
{
    const SliderModel& m = model();
    value = m.drawnNumber();
    minimum = m.drawnMinimum();
    maximum = m.drawnMaximum();
    return true;
}

bool SuperSlider::setAccessibleNumber(double value)
{
    model().setByUser(model().valueOfDrawn(value));
    return true;
}

QStringList SuperSlider::accessibleActions() const
{
    return ControlAccessibility::stepActions();
}

void SuperSlider::doAccessibleAction(const QString& name)
{
    if (const int steps = ControlAccessibility::stepOf(name))
        model().stepBy(steps);
}
