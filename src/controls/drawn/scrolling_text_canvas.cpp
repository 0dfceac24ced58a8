#include "controls/drawn/scrolling_text_canvas.h"

#include "controls/drawn/drawn_accessibility.h"
#include "controls/drawn/drawn_look.h"
#include "controls/drawn/shader.h"
#include "services/error_reporter.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kTickerShade = -0.2;

bool hasVisibleLine(const QStringList& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const QString& line) { return !line.isEmpty(); });
}

int ticks(double seconds, double period)
{
    if (!(period > 0) || !std::isfinite(seconds))
        return 0;
    const double value = std::round(seconds / (2 * period));
    return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(std::numeric_limits<int>::max())));
}

} // namespace

// ---- The scroll machine -------------------------------------------------------

int TickerMachine::pauseOf(int index) const
{
    if (index < 0 || index >= static_cast<int>(updateTime.size()))
        return 0;
    return updateTime[static_cast<size_t>(index)];
}

void TickerMachine::updateTextSize(const TickerSurface& surface)
{
    textLength1 = surface.textWidth ? surface.textWidth(textString1) : 0;
    textLength2 = surface.textWidth ? surface.textWidth(textString2) : 0;
    Ly = static_cast<int>((surface.height + surface.textHeight - surface.ascent / 2.0) / 2.0);
    // From -4 (or -5) in steps of 2 a rolling line stops exactly at Ly.
    Lyi = Ly % 2 != 0 ? -5 : -4;
    Y1 = Ly;
    Y2 = Lyi;
    Lx1 = surface.width - textLength1;
    dX1 = std::max(0, Lx1 / 2);
    X1 = 0;
    X2 = std::max(0, (surface.width - textLength2) / 2);
}

void TickerMachine::cycleText(const TickerSurface& surface)
{
    nText = static_cast<int>(Text.size()) - 1;
    // The lower bound last: an empty list gives 0.
    iText = std::max(std::min(iText, nText), 0);
    if (!hasVisibleLine(Text)) {
        textString1.clear();
        textString2.clear();
        updateTextSize(surface);
        return;
    }
    auto advance = [this](int index) {
        do
            index = index >= nText ? 0 : index + 1;
        while (Text.at(index).isEmpty());
        return index;
    };
    iText = advance(iText);
    textString1 = Text.at(iText);
    textString2 = Text.at(advance(iText));
    updateTextSize(surface);
}

void TickerMachine::setText(const QStringList& lines, const TickerSurface& surface)
{
    doUpdate = false;
    Text = lines;
    nText = static_cast<int>(Text.size()) - 1;
    iText = nText;
    scrollState = 0;
    pauseCount = 0;
    cycleText(surface);
    doUpdate = true;
}

void TickerMachine::setTime(const std::vector<double>& seconds, double period, const TickerSurface& surface)
{
    doUpdate = false;
    updateTime.resize(static_cast<size_t>(std::max(0, nText + 1)), 0);
    for (size_t i = 0; i < updateTime.size() && i < seconds.size(); ++i)
        updateTime[i] = ticks(seconds[i], period);
    iText = nText;
    scrollState = 0;
    pauseCount = 0;
    cycleText(surface);
    doUpdate = true;
}

bool TickerMachine::updateText(int index, const QString& text, const TickerSurface& surface)
{
    if (index < 0 || index >= Text.size())
        return false;
    doUpdate = false;
    Text[index] = text;
    if (--iText < 0)
        iText = nText;
    cycleText(surface);
    doUpdate = true;
    return true;
}

bool TickerMachine::Update(const TickerSurface& surface)
{
    if (!doUpdate || iText > nText)
        return false;
    if (pauseCount < pauseOf(iText)) {
        ++pauseCount;
        return false;
    }
    switch (scrollState) {
    case 0:
        if (Lx1 < X1) {
            X1 -= 2;
            return true;
        }
        pauseCount = 0;
        changeState();
        return false;
    case 1:
        if (nText == 0 && X1 < 0) {
            X1 += 2;
            return true;
        }
        changeState();
        return false;
    case 2:
        if (nText >= 1 && Y2 < Ly) {
            Y1 += 2;
            Y2 += 2;
            return true;
        }
        changeState();
        return false;
    case 3:
        cycleText(surface);
        pauseCount = 0;
        changeState();
        return true;
    default:
        // Set from outside to a value the machine never takes.
        scrollState = 0;
        return false;
    }
}

// ---- Drawing ------------------------------------------------------------------

const QStaticText& TickerLines::laidOut(QStaticText& line, const QString& text, const QFont& font)
{
    if (line.text() != text || line.textFormat() != Qt::PlainText) {
        line.setTextFormat(Qt::PlainText);
        line.setText(text);
        line.prepare(QTransform(), font);
    }
    return line;
}

void TickerLines::follow(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    m_current = QStaticText();
    m_next = QStaticText();
}

const QStaticText& TickerLines::current(const TickerMachine& machine, const QFont& font)
{
    follow(font);
    return laidOut(m_current, machine.textString1, font);
}

const QStaticText& TickerLines::next(const TickerMachine& machine, const QFont& font)
{
    follow(font);
    return laidOut(m_next, machine.textString2, font);
}

namespace {

// Where the current line starts in a ticker width wide.
int lineLeft(const TickerMachine& m, int width)
{
    return m.X1 + std::max(0, (width - m.textLength1) / 2);
}

// The format of the pixels g paints on; Invalid when they are not an image's.
QImage::Format surfaceFormat(QPainter& g)
{
    const QPaintDevice* device = g.paintEngine() != nullptr ? g.paintEngine()->paintDevice() : nullptr;
    return device != nullptr && device->devType() == QInternal::Image ? static_cast<const QImage*>(device)->format()
                                                                       : QImage::Format_Invalid;
}

} // namespace

void paintTicker(QPainter& g, const TickerMachine& m, TickerLines& lines, const QImage& background,
    const QFont& font, int ascent, const QColor& textColour)
{
    const QSize area = DrawingArea(&g);
    if (area.isEmpty())
        return;
    if (!background.isNull())
        g.drawImage(QPoint(0, 0), background, QRect(QPoint(0, 0), area));
    g.setFont(font);
    g.setPen(textColour);
    // A static text is placed by its top; the machine keeps baselines.
    const int x2 = std::max(0, (area.width() - m.textLength2) / 2);
    if (!m.textString1.isEmpty())
        g.drawStaticText(QPoint(lineLeft(m, area.width()), m.Y1 - ascent), lines.current(m, font));
    if (m.Y1 != m.Ly && !m.textString2.isEmpty())
        g.drawStaticText(QPoint(x2, m.Y2 - ascent), lines.next(m, font));
}

bool TickerStrip::paint(QPainter& g, const TickerMachine& m, TickerLines& lines, const QImage& background,
    const QFont& font, int ascent, const QColor& textColour)
{
    const QSize area = DrawingArea(&g);
    // Opaque pixels of 32 bits, unscaled: there a copy of the strip equals
    // the drawing it replaces, the glyphs blended onto the same colours.
    const QImage::Format format = surfaceFormat(g);
    if (m.textString1.isEmpty() || m.Y1 != m.Ly || area.isEmpty() || background.size() != area
        || background.hasAlphaChannel() || g.device()->devicePixelRatio() != 1.0
        || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied))
        return false;
    const int width = area.width();
    const qint64 stripWidth = qint64(m.textLength1) + 2 * qint64(width);
    // The strip's column of the ticker's left edge.
    const qint64 from = qint64(width) - lineLeft(m, width);
    if (stripWidth > 32767 || from < 0 || from + width > stripWidth)
        return false;
    const int top = m.Y1 - ascent;
    if (m_strip.width() != stripWidth || m_strip.height() != area.height() || m_strip.format() != format
        || m_text != m.textString1 || m_font != font || m_colour != textColour
        || m_background != background.cacheKey() || m_top != top) {
        m_strip = QImage(static_cast<int>(stripWidth), area.height(), format);
        QPainter s(&m_strip);
        for (int x = 0; x < stripWidth; x += width)
            s.drawImage(QPoint(x, 0), background);
        s.setFont(font);
        s.setPen(textColour);
        s.drawStaticText(QPoint(width, top), lines.current(m, font));
        s.end();
        m_text = m.textString1;
        m_font = font;
        m_colour = textColour;
        m_background = background.cacheKey();
        m_top = top;
    }
    g.drawImage(QPoint(0, 0), m_strip, QRect(static_cast<int>(from), 0, width, area.height()));
    return true;
}

QImage makeTickerBackground(const QColor& colour, int width, int height, int parentHeight, int deltaHeight)
{
    if (width <= 0 || height <= 0 || parentHeight <= 0)
        return {};
    // Shaded as high as the panel, so each row has the panel's shade, then
    // cut to what the ticker shows.
    QImage picture(width, std::max(height, parentHeight), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter g(&picture);
    Shader::ShadeMe(&g, colour, width, parentHeight, deltaHeight, kTickerShade);
    g.end();
    picture = picture.copy(0, 0, width, height);
    if (colour.alpha() == 255 && height <= parentHeight)
        picture = std::move(picture).convertToFormat(QImage::Format_RGB32);
    return picture;
}

void paintMarquee(QPainter& g, const QColor& colour)
{
    const QSize area = DrawingArea(&g);
    if (area.isEmpty())
        return;
    Shader::ShadeMe(&g, colour, area.width() - 4, area.height() - 2, 0, kTickerShade);
    // A 3-pixel pen kept inside the panel, as the old drawing layer draws.
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(Shader::finalColor, 3));
    g.drawRoundedRect(QRectF(1.5, 1.5, area.width() - 3, area.height() - 3), 2.5, 2.5);
}

// ---- The ticker widget ----------------------------------------------------------

ScrollingTextCanvas::ScrollingTextCanvas(QWidget* parent, const DrawnLook* look)
    : QWidget(parent)
    , m_look(look)
{
    installDrawnAccessibility();
}

void ScrollingTextCanvas::setLook(const DrawnLook* look)
{
    m_look = look;
    update();
}

const DrawnLook& ScrollingTextCanvas::look() const
{
    return lookOf(m_look);
}

const QFont& ScrollingTextCanvas::textFont() const
{
    const int size = look().listFontSize();
    if (m_fontMade == 0 || size != m_fontSize || Bold != m_fontBold) {
        m_font = PixelFont(size, Bold);
        m_fontSize = size;
        m_fontBold = Bold;
        ++m_fontMade;
    }
    return m_font;
}

const TickerSurface& ScrollingTextCanvas::surface() const
{
    const QFont& font = textFont();
    if (m_surfaceFont == m_fontMade && m_surface.width == width() && m_surface.height == height())
        return m_surface;
    const QFontMetrics metrics(font);
    m_surface.width = width();
    m_surface.height = height();
    m_surface.textHeight = metrics.height();
    m_surface.ascent = metrics.ascent();
    m_surface.textWidth = [metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    m_surfaceFont = m_fontMade;
    return m_surface;
}

void ScrollingTextCanvas::setText(const QStringList& lines)
{
    ErrorReporter::Guarded([&] {
        m_machine.setText(lines, surface());
        update();
    });
}

void ScrollingTextCanvas::setTime(const std::vector<double>& seconds)
{
    ErrorReporter::Guarded([&] { m_machine.setTime(seconds, look().marqueePeriod(), surface()); });
}

void ScrollingTextCanvas::updateText(int index, const QString& text)
{
    ErrorReporter::Guarded([&] {
        if (m_machine.updateText(index, text, surface()))
            update();
    });
}

void ScrollingTextCanvas::setColor(const QColor& colour)
{
    ErrorReporter::Guarded([&] {
        const bool wasOn = m_machine.doUpdate;
        m_machine.doUpdate = false;
        myBackColor = colour;
        m_hasColour = true;
        m_textColor = look().textOn(myBackColor);
        MakeBackground();
        update();
        m_machine.doUpdate = wasOn;
    });
}

void ScrollingTextCanvas::updateTextSize(int)
{
    updateTextSize();
}

void ScrollingTextCanvas::updateTextSize()
{
    ErrorReporter::Guarded([&] {
        m_machine.updateTextSize(surface());
        update();
    });
}

void ScrollingTextCanvas::Update()
{
    ErrorReporter::Guarded([&] {
        if (m_machine.Update(surface()))
            update();
    });
}

void ScrollingTextCanvas::MakeBackground()
{
    // Without a panel the ticker shades its own height.
    const QWidget* panel = parentWidget();
    m_backgroundParentHeight = panel != nullptr ? panel->height() : height();
    m_backgroundTop = panel != nullptr ? y() : 0;
    m_backgroundPic = makeTickerBackground(myBackColor, width(), height(), m_backgroundParentHeight, m_backgroundTop);
    // A background that covers the ticker hides the panel: Qt then paints
    // nothing under it when a line moves.
    setAttribute(Qt::WA_OpaquePaintEvent, !m_backgroundPic.isNull() && !m_backgroundPic.hasAlphaChannel());
}

void ScrollingTextCanvas::paintEvent(QPaintEvent*)
{
    ErrorReporter::Guarded([&] {
        // The panel or the ticker may have been laid out after the colour
        // was set.
        const QWidget* panel = parentWidget();
        if (m_hasColour
            && (m_backgroundPic.size() != size()
                || (panel != nullptr && (panel->height() != m_backgroundParentHeight || y() != m_backgroundTop))))
            MakeBackground();
        QPainter g(this);
        const QFont& font = textFont();
        const int ascent = surface().ascent;
        if (!m_strip.paint(g, m_machine, m_lines, m_backgroundPic, font, ascent, m_textColor))
            paintTicker(g, m_machine, m_lines, m_backgroundPic, font, ascent, m_textColor);
    });
}

// ---- The panel ------------------------------------------------------------------

MarqueeCanvas::MarqueeCanvas(QWidget* parent)
    : QWidget(parent)
{
    installDrawnAccessibility();
}

void MarqueeCanvas::setColor(const QColor& colour)
{
    myColor = colour;
    update();
}

void MarqueeCanvas::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    Q_EMIT Paint(&g);
    paintMarquee(g, myColor);
}
