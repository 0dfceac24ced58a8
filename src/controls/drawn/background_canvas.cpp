/*
 * Draws a passive panel in layers, first the fill, then two centred lines, then an inset frame,
 * and wraps that painting in a widget. The free function takes its properties from a
 * BackgroundPanel and needs no widget; backgroundcanvas inherits those properties and passes
 * itself in. A paint stores the returned colour before it emits Paint, so a handler that calls C()
 * gets the current one. Writing a property directly schedules no redraw, whereas the setters call
 * update().
 */
#include "controls/drawn/background_canvas.h"

#include "controls/drawn/drawn_accessibility.h"
#include "controls/drawn/drawn_look.h"
#include "controls/drawn/shader.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

QColor paintBackgroundPanel(QPainter& g, const BackgroundPanel& panel, const DrawnLook& look)
{
    const QColor c = panel.UseUserColor ? panel.UserColor : look.ifDeactivated(look.schemeColour(0));
    const QSize area = DrawingArea(&g);
    if (area.isEmpty())
        return c;
    const int w = area.width();
    const int h = area.height();
    const QColor ink = panel.IsEnabled ? look.textOn(c) : look.disabledText();
    const double corner = panel.CornerRadius / 2.0;

    if (panel.AutoShade) {
        Shader::ShadeMe(&g, c, panel.ShadingAmount);
    } else if (panel.UseFillColor) {
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(c);
        g.drawRoundedRect(QRectF(0, 0, w, h), corner, corner);
    }

    g.setPen(ink);
    auto drawLine = [&](const QString& line, int size, int baseline) {
        if (line.isEmpty())
            return;
        g.setFont(PixelFont(size, panel.Bold));
        // Nothing shortens the line: one wider than the panel gets a negative x and runs over both
        // sides about equally.
        const int x = (w - g.fontMetrics().horizontalAdvance(line)) / 2;
        g.drawText(QPoint(x, baseline), line);
    };
    drawLine(panel.Label, panel.LabelSize, panel.LabelY);
    drawLine(panel.Text, panel.TextSize, panel.TextY);

    if (panel.BorderWidth > 0) {
        // A square pen kept inside the panel, as the old drawing layer draws.
        const double b = panel.BorderWidth;
        g.setRenderHint(QPainter::Antialiasing);
        g.setBrush(Qt::NoBrush);
        g.setPen(QPen(ink, b));
        // The pen's centre line runs b / 2 inside the edge, so its radius shrinks by as much:
        // CornerRadius 20 and BorderWidth 4 give 10 - 2 = 8, and the frame's outer edge keeps the
        // fill's radius of 10.
        const double r = std::max(0.0, corner - b / 2);
        g.drawRoundedRect(QRectF(b / 2, b / 2, w - b, h - b), r, r);
    }
    return c;
}

backgroundcanvas::backgroundcanvas(QWidget* parent, const DrawnLook* look)
    : QWidget(parent)
    , m_look(look)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    installDrawnAccessibility();
}

void backgroundcanvas::setLook(const DrawnLook* look)
{
    m_look = look;
    update();
}

void backgroundcanvas::setText(const QString& text)
{
    Text = text;
    update();
}

void backgroundcanvas::setUserColor(const QColor& colour)
{
    UserColor = colour;
    update();
}

void backgroundcanvas::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Open is emitted on the first show only; hiding and showing again does not repeat it.
    if (!m_opened) {
        m_opened = true;
        Q_EMIT Open();
    }
}

void backgroundcanvas::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    m_c = paintBackgroundPanel(g, *this, lookOf(m_look));
    Q_EMIT Paint(&g);
}
