#include "controls/drawn/scrolling_text_canvas.h"

#include "controls/drawn/drawn_accessibility.h"
#include "controls/drawn/drawn_look.h"
#include "controls/drawn/shader.h"
#include "services/error_reporter.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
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

namespace {

// Bytes of kept strips and of kept roll steps a ticker holds at most: the
// rolls of three lines on the default 152 x 14 ticker take 24 steps of 8.5 KB.
constexpr qint64 kKeptStripBytes = 256 * 1024;
constexpr qint64 kKeptRollBytes = 256 * 1024;

bool copyEqualsDrawing(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

const QImage* TickerStrip::strip(QImage::Format format, const TickerMachine& m, TickerLines& lines,
    const QImage& background, const QFont& font, int ascent, const QColor& textColour, int& from)
{
    // Opaque pixels of 32 bits, unscaled: there a copy of the strip equals
    // the drawing it replaces, the glyphs blended onto the same colours.
    const QSize area = background.size();
    if (m.textString1.isEmpty() || m.Y1 != m.Ly || area.isEmpty() || background.hasAlphaChannel()
        || !copyEqualsDrawing(format))
        return nullptr;
    const int width = area.width();
    const qint64 stripWidth = qint64(m.textLength1) + 2 * qint64(width);
    // The strip's column of the ticker's left edge.
    const qint64 left = qint64(width) - lineLeft(m, width);
    if (stripWidth > 32767 || left < 0 || left + width > stripWidth)
        return nullptr;
    from = static_cast<int>(left);
    const int top = m.Y1 - ascent;
    const qint64 key = background.cacheKey();
    for (auto it = m_strips.begin(); it != m_strips.end(); ++it) {
        if (it->image.width() == stripWidth && it->image.height() == area.height() && it->image.format() == format
            && it->text == m.textString1 && it->font == font && it->colour == textColour && it->background == key
            && it->top == top) {
            std::rotate(m_strips.begin(), it, it + 1);
            return &m_strips.front().image;
        }
    }
    Strip strip { QImage(static_cast<int>(stripWidth), area.height(), format), m.textString1, font, textColour, key,
        top };
    QPainter s(&strip.image);
    for (int x = 0; x < stripWidth; x += width)
        s.drawImage(QPoint(x, 0), background);
    s.setFont(font);
    s.setPen(textColour);
    s.drawStaticText(QPoint(width, top), lines.current(m, font));
    s.end();
    m_strips.insert(m_strips.begin(), std::move(strip));
    // The latest stays, however wide; older ones while they fit.
    qint64 bytes = 0;
    for (auto it = m_strips.begin(); it != m_strips.end(); ++it) {
        bytes += it->image.sizeInBytes();
        if (it != m_strips.begin() && bytes > kKeptStripBytes) {
            m_strips.erase(it, m_strips.end());
            break;
        }
    }
    return &m_strips.front().image;
}

QImage TickerStrip::frame(QImage::Format format, const TickerMachine& m, TickerLines& lines,
    const QImage& background, const QFont& font, int ascent, const QColor& textColour)
{
    int from = 0;
    const QImage* image = strip(format, m, lines, background, font, ascent, textColour, from);
    if (image == nullptr)
        return {};
    return image->copy(from, 0, background.width(), background.height());
}

TickerFrameKey tickerFrameKey(const TickerMachine& m, const QImage& background, const QFont& font, int ascent,
    const QColor& textColour, QSize size, QImage::Format format)
{
    // What paintTicker draws, and where.
    TickerFrameKey key;
    if (!m.textString1.isEmpty()) {
        key.current = m.textString1;
        key.currentLeft = lineLeft(m, size.width());
        key.currentTop = m.Y1 - ascent;
    }
    if (m.Y1 != m.Ly && !m.textString2.isEmpty()) {
        key.next = m.textString2;
        key.nextLeft = std::max(0, (size.width() - m.textLength2) / 2);
        key.nextTop = m.Y2 - ascent;
    }
    key.background = background.cacheKey();
    key.font = font;
    key.colour = textColour;
    key.size = size;
    key.format = format;
    return key;
}

namespace {

// key is a resting or scrolling line's frame, copied from its strip.
bool isStripFrame(const TickerFrameKey& key, const TickerMachine& m, int ascent)
{
    return key.next.isEmpty() && key.currentTop == m.Ly - ascent;
}

} // namespace

const QImage* TickerFrames::strip(const TickerFrameKey& key, const TickerMachine& m, TickerLines& lines,
    const QImage& background, const QFont& font, int ascent, const QColor& textColour, int& from)
{
    if (key.size.isEmpty() || background.size() != key.size || !isStripFrame(key, m, ascent))
        return nullptr;
    return m_strip.strip(key.format, m, lines, background, font, ascent, textColour, from);
}

QImage TickerFrames::frame(const TickerFrameKey& key, const TickerMachine& m, TickerLines& lines,
    const QImage& background, const QFont& font, int ascent, const QColor& textColour)
{
    if (key == m_lastKey && !m_last.isNull())
        return m_last;
    if (key.size.isEmpty() || background.size() != key.size || background.hasAlphaChannel()
        || !copyEqualsDrawing(key.format))
        return {};
    QImage image;
    if (isStripFrame(key, m, ascent)) {
        image = m_strip.frame(key.format, m, lines, background, font, ascent, textColour);
    } else {
        const auto kept = std::find_if(m_rolls.begin(), m_rolls.end(), [&](const Kept& k) { return k.key == key; });
        if (kept != m_rolls.end()) {
            image = kept->image;
        } else {
            image = QImage(key.size, key.format);
            QPainter g(&image);
            paintTicker(g, m, lines, background, font, ascent, textColour);
            g.end();
            m_rolls.push_back({ key, image });
            m_keptBytes += image.sizeInBytes();
            while (m_keptBytes > kKeptRollBytes && !m_rolls.empty()) {
                m_keptBytes -= m_rolls.front().image.sizeInBytes();
                m_rolls.erase(m_rolls.begin());
            }
        }
    }
    m_lastKey = key;
    m_last = image;
    return image;
}

QRect changedRows(const QImage& before, const QImage& after)
{
    if (before.size() != after.size() || before.format() != after.format())
        return after.rect();
    const auto bytes = static_cast<size_t>((qint64(after.width()) * after.depth() + 7) / 8);
    int first = -1, last = -1;
    for (int y = 0; y < after.height(); ++y) {
        if (std::memcmp(before.constScanLine(y), after.constScanLine(y), bytes) != 0) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return first < 0 ? QRect() : QRect(0, first, after.width(), last - first + 1);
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
    // A window of its own, which the X server clips and exposes, for the
    // frames put straight into it; the panel and the window stay Qt's.
    if (X11WindowPixels::available()) {
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
        watchAncestors();
    }
}

bool ScrollingTextCanvas::event(QEvent* e)
{
    if (e->type() == QEvent::ParentChange && testAttribute(Qt::WA_NativeWindow)) {
        watchAncestors();
        followAncestors();
    }
    return QWidget::event(e);
}

bool ScrollingTextCanvas::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Move)
        followAncestors();
    else if (e->type() == QEvent::ParentChange) {
        watchAncestors();
        followAncestors();
    }
    return QWidget::eventFilter(watched, e);
}

void ScrollingTextCanvas::watchAncestors()
{
    for (const QPointer<QWidget>& ancestor : m_ancestors)
        if (!ancestor.isNull())
            ancestor->removeEventFilter(this);
    m_ancestors.clear();
    // Up to the first one with a window of its own, which carries its
    // native children on the server (watched too: it may be given a parent).
    for (QWidget* ancestor = parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_ancestors.emplace_back(ancestor);
        if (ancestor->isWindow() || ancestor->internalWinId() != 0
            || ancestor->testAttribute(Qt::WA_NativeWindow))
            break;
    }
}

void ScrollingTextCanvas::followAncestors()
{
    QWindow* handle = windowHandle();
    const QWidget* native = nativeParentWidget();
    if (handle == nullptr || native == nullptr)
        return;
    const QRect place(mapTo(native, QPoint(0, 0)), size());
    if (handle->geometry() != place)
        handle->setGeometry(place);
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
        // Before the paint: a see-through colour is painted through Qt.
        followStraight();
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
            repaintChanged();
    });
}

TickerFrameKey ScrollingTextCanvas::frameKey(QImage::Format format) const
{
    return tickerFrameKey(m_machine, m_backgroundPic, textFont(), surface().ascent, m_textColor, size(), format);
}

void ScrollingTextCanvas::repaintChanged()
{
    // Another window (Qt made it again) is bound first.
    const bool straight = m_straight && (m_window.window() == internalWinId() || followStraight());
    if (straight && !isVisible()) {
        // An unmapped window keeps nothing: showing it again exposes it.
        m_shownFrame = QImage();
        m_shownFromStrip = false;
        return;
    }
    if (m_shownFrame.isNull() && !straight) {
        update();
        return;
    }
    // Compared on the surface the last paint painted on, or the window's.
    const TickerFrameKey key = frameKey(straight ? QImage::Format_RGB32 : m_shownKey.format);
    if (key == m_shownKey && (!m_shownFrame.isNull() || m_shownFromStrip))
        return;
    if (straight && showFromStrip(key))
        return;
    m_shownFromStrip = false;
    const QImage next
        = m_frames.frame(key, m_machine, m_lines, m_backgroundPic, textFont(), surface().ascent, m_textColor);
    if (next.isNull()) {
        // Not drawn ahead (no line, a line too wide to keep): a paint draws it.
        m_shownFrame = QImage();
        update();
        return;
    }
    // Steps asked for before a paint add up: the rows each changed, all
    // painted with the latest frame; straight, with nothing known shown,
    // the whole frame.
    const QRect rows = m_shownFrame.isNull() ? next.rect() : changedRows(m_shownFrame, next);
    m_shownKey = key;
    m_shownFrame = next;
    if (rows.isEmpty())
        return;
    if (!straight)
        update(rows);
    else if (m_window.put(next, rows))
        ++m_straightPuts;
}

bool ScrollingTextCanvas::showFromStrip(const TickerFrameKey& key)
{
    // A scroll step changes every row the line covers: a copy on the server
    // spares making the frame, comparing it and sending its rows.
    int from = 0;
    const QImage* strip
        = m_frames.strip(key, m_machine, m_lines, m_backgroundPic, textFont(), surface().ascent, m_textColor, from);
    if (strip == nullptr)
        return false;
    if (!m_window.keeps(*strip)) {
        if (!m_window.keep(*strip))
            return false;
        ++m_keptStrips;
    }
    if (!m_window.showKept(QRect(QPoint(from, 0), key.size)))
        return false;
    m_shownKey = key;
    m_shownFrame = QImage();
    m_shownFromStrip = true;
    ++m_straightPuts;
    return true;
}

bool ScrollingTextCanvas::followStraight()
{
    // The frames are RGB32 images of the ticker's pixels over an opaque
    // background; elsewhere (scaled, see-through, another visual) Qt paints.
    const bool straight = testAttribute(Qt::WA_NativeWindow) && internalWinId() != 0
        && devicePixelRatioF() == 1.0 && m_hasColour && !m_backgroundPic.isNull()
        && m_backgroundPic.size() == size() && !m_backgroundPic.hasAlphaChannel() && m_window.bind(internalWinId());
    if (straight != m_straight) {
        m_straight = straight;
        setAttribute(Qt::WA_PaintOnScreen, straight);
        // What the window shows is not known until the next paint.
        m_shownKey = {};
        m_shownFrame = QImage();
        m_shownFromStrip = false;
        update();
    }
    return m_straight;
}

void ScrollingTextCanvas::putWhole()
{
    const QFont& font = textFont();
    const int ascent = surface().ascent;
    const TickerFrameKey key = frameKey(QImage::Format_RGB32);
    QImage frame = m_frames.frame(key, m_machine, m_lines, m_backgroundPic, font, ascent, m_textColor);
    if (frame.isNull()) {
        // The background covers the ticker: every pixel is painted.
        frame = QImage(size(), QImage::Format_RGB32);
        QPainter g(&frame);
        paintTicker(g, m_machine, m_lines, m_backgroundPic, font, ascent, m_textColor);
    }
    m_shownKey = key;
    m_shownFrame = frame;
    m_shownFromStrip = false;
    if (m_window.put(frame, frame.rect()))
        ++m_straightPuts;
}

QPaintEngine* ScrollingTextCanvas::paintEngine() const
{
    return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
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
        // Painted on the screen, not into an image of Qt's (a grab's, the
        // window's backing store): the frame goes straight to the window.
        const bool onScreen
            = testAttribute(Qt::WA_PaintOnScreen) && redirected(nullptr) == nullptr && sharedPainter() == nullptr;
        // The panel or the ticker may have been laid out after the colour
        // was set.
        const QWidget* panel = parentWidget();
        if (m_hasColour
            && (m_backgroundPic.size() != size()
                || (panel != nullptr && (panel->height() != m_backgroundParentHeight || y() != m_backgroundTop))))
            MakeBackground();
        if (onScreen) {
            // Else Qt paints it again, through its backing store.
            if (followStraight())
                putWhole();
            return;
        }
        followStraight();
        QPainter g(this);
        const QFont& font = textFont();
        const int ascent = surface().ascent;
        const QImage::Format format
            = g.device()->devicePixelRatio() == 1.0 ? surfaceFormat(g) : QImage::Format_Invalid;
        const TickerFrameKey key = frameKey(format);
        const QImage frame = m_frames.frame(key, m_machine, m_lines, m_backgroundPic, font, ascent, m_textColor);
        if (!frame.isNull())
            g.drawImage(QPoint(0, 0), frame);
        else
            paintTicker(g, m_machine, m_lines, m_backgroundPic, font, ascent, m_textColor);
        // Drawing straight, what the window shows is what was put there.
        if (!m_straight) {
            m_shownKey = key;
            m_shownFrame = frame;
            m_shownFromStrip = false;
        }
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
