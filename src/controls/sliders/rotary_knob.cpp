#include "controls/sliders/rotary_knob.h"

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
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

using GlobalMethods::truncated;

class RotaryKnob::Hooks final : public KnobModel {
public:
    explicit Hooks(RotaryKnob& knob)
        : m_knob(knob)
    {
    }

protected:
    void onValueChanged() override { m_knob.baseValueChanged(); }
    void onMouseDown(int x, int y) override { m_knob.baseMouseDown(x, y); }
    void onMouseUp(int x, int y) override { Q_EMIT m_knob.MouseUp(x, y); }
    void onMouseWheel(int x, int y, int dx, int dy) override { Q_EMIT m_knob.MouseWheel(x, y, dx, dy); }
    void onMouseEnter() override { m_knob.baseMouseEnter(); }
    void onMouseExit() override { m_knob.baseMouseExit(); }
    void redraw() override { m_knob.update(); }

private:
    RotaryKnob& m_knob;
};

RotaryKnob::RotaryKnob(QWidget* parent)
    : QWidget(parent)
    , m_model(std::make_unique<Hooks>(*this))
{
    ControlAccessibility::install();
    setFocusPolicy(Qt::StrongFocus);
}

RotaryKnob::~RotaryKnob() = default;

KnobModel& RotaryKnob::model()
{
    return *m_model;
}
const KnobModel& RotaryKnob::model() const
{
    return *m_model;
}

void RotaryKnob::Open()
{
    m_model->open(width(), height());
    m_model->enabled = isEnabled();
    ErrorReporter::Guarded([&] {
        makeTick();
        makeKnob();
    });
    m_opened = true;
    Q_EMIT Opened();
}

void RotaryKnob::showEvent(QShowEvent* event)
{
    if (!m_opened)
        Open();
    QWidget::showEvent(event);
}

void RotaryKnob::resizeEvent(QResizeEvent* event)
{
    // A layout may size the knob after it opened: keep it centred.
    m_model->knobXoffset = truncated(width() / 2.0);
    m_model->knobYoffset = truncated(height() / 2.0);
    QWidget::resizeEvent(event);
}

void RotaryKnob::makeKnob()
{
    const KnobModel& m = *m_model;
    if (m.useRealKnob)
        m_knob = ControlDrawing::knobPicture();
    else
        m_knob = ControlDrawing::shapeKnob(m.knobDiameter, knobColor, WinSchemes::ColorText(knobColor));
}

void RotaryKnob::makeTick()
{
    // One tick in units of the diameter: a bar 0.05 wide from a to c below
    // the origin, on a stem of almost no width from b; it points straight
    // down at rotation 0.
    const KnobModel& m = *m_model;
    const double t = m.tickLen / 100.0;
    const double a = 0.63 - t;
    const double b = 0.63 - a;
    const double c = a + b;
    const double e = 1e-7;
    const double d = m.knobDiameter;
    const QPointF points[] { { -e, b }, { e, b }, { e, a }, { 0.025, a }, { 0.025, c }, { -0.025, c },
        { -0.025, a }, { -e, a } };
    QPainterPath path;
    path.moveTo(points[0] * d);
    for (size_t i = 1; i < std::size(points); ++i)
        path.lineTo(points[i] * d);
    path.closeSubpath();
    m_tick = path;
}

QColor RotaryKnob::textColour() const
{
    if (!isEnabled())
        return palette().color(QPalette::Disabled, QPalette::WindowText);
    return WinSchemes::ColorText(palette().color(QPalette::Window));
}

void RotaryKnob::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (isEnabled())
        setCursor(Qt::ClosedHandCursor);
    const QPoint at = event->position().toPoint();
    ErrorReporter::Guarded([&] { m_model->press(at.x(), at.y()); });
    m_pressed = true;
}

void RotaryKnob::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPoint at = event->position().toPoint();
    ErrorReporter::Guarded([&] { m_model->drag(at.x(), at.y()); });
    repaint();
}

void RotaryKnob::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    setCursor(Qt::PointingHandCursor);
    const QPoint at = event->position().toPoint();
    m_model->release(at.x(), at.y());
}

bool RotaryKnob::event(QEvent* event)
{
    // QWidget drops input to a disabled widget; the wheel is still taken
    // here (and the slider still tells its owner MouseUp).
    if (event->type() == QEvent::Wheel && !isEnabled()) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void RotaryKnob::wheelEvent(QWheelEvent* event)
{
    // A notch is 120 units; parts of one add up. +1 is a turn toward the user.
    const QPoint delta = event->angleDelta();
    const QPoint at = event->position().toPoint();
    if (delta.x() != 0) {
        m_wheelRest.rx() += delta.x();
        while (std::abs(m_wheelRest.x()) >= 120) {
            const int notch = m_wheelRest.x() > 0 ? 1 : -1;
            m_wheelRest.rx() -= notch * 120;
            m_model->wheel(at.x(), at.y(), -notch, 0);
        }
    } else if (delta.y() != 0) {
        m_wheelRest.ry() += delta.y();
        while (std::abs(m_wheelRest.y()) >= 120) {
            const int notch = m_wheelRest.y() > 0 ? 1 : -1;
            m_wheelRest.ry() -= notch * 120;
            m_model->wheel(at.x(), at.y(), 0, -notch);
        }
    }
    // Taken also when disabled: the window never scrolls under a knob.
    event->accept();
}

void RotaryKnob::keyPressEvent(QKeyEvent* event)
{
    const KnobModel& m = *m_model;
    const double step = std::abs(m.valueScaleFactor);
    const int span = step > 0 ? static_cast<int>(std::ceil((m.MaxScaled - m.MinScaled) / step)) : 0;
    const int steps = ControlKeys::valueSteps(event, span);
    if (steps == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    ErrorReporter::Guarded([&] { m_model->stepBy(steps); });
    update();
    event->accept();
}

void RotaryKnob::enterEvent(QEnterEvent* event)
{
    if (Appearance::useTheFinger && isEnabled())
        setCursor(Qt::PointingHandCursor);
    m_model->enter();
    QWidget::enterEvent(event);
}

void RotaryKnob::leaveEvent(QEvent* event)
{
    unsetCursor();
    m_wheelRest = {};
    m_model->exit();
    QWidget::leaveEvent(event);
}

void RotaryKnob::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        m_model->enabled = isEnabled();
        update();
    }
    QWidget::changeEvent(event);
}

void RotaryKnob::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    ErrorReporter::Guarded([&] {
        const KnobModel& m = *m_model;
        const QColor text = textColour();
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (m.AutoShade)
            ControlDrawing::shade(p, rect(), palette().color(QPalette::Window), 0.4);

        // The arc of ticks, from the start angle to its mirror image.
        p.setPen(Qt::NoPen);
        p.setBrush(text);
        for (int i = 0; i < m.numTicks; ++i) {
            p.save();
            p.translate(m.knobXoffset + 1, m.knobYoffset + 2);
            p.rotate(KnobModel::radiansTOdegrees(m.tickRotation(i)));
            p.drawPath(m_tick);
            p.restore();
        }

        // The knob, turned to its angle, centred on (knobXoffset, knobYoffset + 1).
        if (!m_knob.isNull() && m_knob.width() > 0) {
            p.save();
            p.translate(m.knobXoffset, m.knobYoffset + 1);
            p.rotate(KnobModel::radiansTOdegrees(m.knobAngle + m.knobStartAngleRads));
            const double scale = double(m.knobDiameter) / m_knob.width();
            p.scale(scale, scale);
            p.drawImage(QPointF(-m_knob.width() / 2.0, -m_knob.height() / 2.0), m_knob);
            p.restore();
        }
        // The focus mark rings the dial, inside its arc of ticks and clear
        // of the texts above and below.
        const double ring = m.knobDiameter / 2.0 + 2;
        ControlKeys::paintFocusMark(
            p, this, QRectF(m.knobXoffset - ring, m.knobYoffset + 1 - ring, 2 * ring, 2 * ring), ring);

        p.setFont(ControlDrawing::pixelFont(font(), m.TextSize, m.Bold));
        const QFontMetrics fm(p.font());
        p.setPen(text);
        if (!m.Label.isEmpty())
            p.drawText(
                truncated(m.knobXoffset - fm.horizontalAdvance(m.Label) / 2.0 + 2), m.LabelHeight, m.Label);
        const QString caption = m.caption();
        p.drawText(truncated(m.knobXoffset - fm.horizontalAdvance(caption) / 2.0 + 2), height(), caption);
    });
}

bool RotaryKnob::accessibleRange(double& value, double& minimum, double& maximum) const
{
    const KnobModel& m = model();
    value = m.drawnNumber();
    minimum = m.drawnMinimum();
    maximum = m.drawnMaximum();
    return true;
}

bool RotaryKnob::setAccessibleNumber(double value)
{
    model().setByUser(model().valueOfDrawn(value));
    return true;
}

QStringList RotaryKnob::accessibleActions() const
{
    return ControlAccessibility::stepActions();
}

void RotaryKnob::doAccessibleAction(const QString& name)
{
    if (const int steps = ControlAccessibility::stepOf(name))
        model().stepBy(steps);
}
