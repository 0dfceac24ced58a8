#pragma once

#include "controls/drawn/x11_window_pixels.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QStaticText>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class DrawnLook;

// What the ticker's scroll machine measures on: its surface's size, the
// text's height and ascent, and the width of a line in whole pixels.
struct TickerSurface {
    int width = 0;
    int height = 0;
    int textHeight = 0;
    int ascent = 0;
    std::function<int(const QString&)> textWidth;
};

// The information ticker's line list and four-state scroll machine, without
// any drawing: the widget measures, steps and paints it. Each line rests for
// its pause, scrolls left 2 pixels a tick when wider than the ticker, rests
// again, scrolls back (a single line) or rolls the next line in from above
// (several lines), and the next line becomes current. Empty lines are
// skipped; a list with no non-empty line shows nothing and never loops.
// Main thread only.
class TickerMachine {
public:
    // Replaces the lines and starts again at the first non-empty one.
    void setText(const QStringList& lines, const TickerSurface& surface);
    // Pause lengths: seconds of line i / (2 period), rounded, in ticks; a line
    // given no time gets no pause.
    void setTime(const std::vector<double>& seconds, double period, const TickerSurface& surface);
    // Replaces one line; an index outside the list is ignored (false).
    bool updateText(int index, const QString& text, const TickerSurface& surface);
    // One tick; true when what is shown changed.
    bool Update(const TickerSurface& surface);
    // Measures both lines and resets the scroll and roll positions.
    void updateTextSize(const TickerSurface& surface);
    void cycleText(const TickerSurface& surface);
    void changeState() { scrollState = (scrollState + 1) % 4; }

    QStringList Text;
    QString textString1; // the current line
    QString textString2; // the next line, rolling in
    int pauseCount = 0;
    int X1 = 0; // scroll offset of the current line: 0 at rest, negative scrolled left
    int Y1 = 0; // baseline of the current line
    int iText = 0;
    int nText = 0; // highest index of Text
    int Lx1 = 0; // surface width less the current line's width
    int scrollState = 0; // 0 scroll left, 1 scroll back, 2 roll, 3 advance
    int Y2 = 0; // baseline of the next line
    int dX1 = 0; // centring offset of the current line
    int textLength1 = 0;
    int textLength2 = 0;
    std::vector<int> updateTime { 0 }; // pause in ticks, per line
    int Ly = 10; // resting baseline
    int X2 = 0; // left edge of the next line
    bool doUpdate = false; // stepping is allowed
    int Lyi = -4; // starting baseline of a rolling line (-5 when Ly is odd)

private:
    int pauseOf(int index) const;
};

// The ticker's two lines laid out for drawing: each is shaped once, when its
// text or the font changes, and then only moved. Texts are drawn literally.
class TickerLines {
public:
    // The laid-out current and next lines of machine in font.
    const QStaticText& current(const TickerMachine& machine, const QFont& font);
    const QStaticText& next(const TickerMachine& machine, const QFont& font);

private:
    // Another font lays both lines out again.
    void follow(const QFont& font);
    const QStaticText& laidOut(QStaticText& line, const QString& text, const QFont& font);
    QStaticText m_current;
    QStaticText m_next;
    QFont m_font;
};

// Paints the ticker: its background picture (none: the panel behind shows
// through), the current line and, while a roll is under way, the next line.
// ascent is the font's.
void paintTicker(QPainter& g, const TickerMachine& machine, TickerLines& lines, const QImage& background,
    const QFont& font, int ascent, const QColor& textColour);

// The current line drawn once onto the ticker's background, with the
// ticker's width of background on either side, so that a scroll step copies
// pixels instead of drawing glyphs. The background's rows are single colours
// (the panel's shading), so the strip shows exactly what paintTicker paints.
// The last few lines' strips are kept, as the lines come round again.
class TickerStrip {
public:
    // What the ticker shows, as an image of format as large as background,
    // copied from the strip, which is made first when the line, the font,
    // the colours or the background changed. Null while a line rolls, without
    // an opaque background or for a format other than RGB32 and
    // ARGB32_Premultiplied (where a copy would not equal the drawing):
    // paintTicker then.
    QImage frame(QImage::Format format, const TickerMachine& machine, TickerLines& lines,
        const QImage& background, const QFont& font, int ascent, const QColor& textColour);
    // The strip that frame copies from, and the column of the ticker's left
    // edge in it (the frame is the strip's columns from there, as wide as
    // background); null where frame is.
    const QImage* strip(QImage::Format format, const TickerMachine& machine, TickerLines& lines,
        const QImage& background, const QFont& font, int ascent, const QColor& textColour, int& from);

private:
    struct Strip {
        QImage image;
        QString text;
        QFont font;
        QColor colour;
        qint64 background = 0;
        int top = 0;
    };
    std::vector<Strip> m_strips; // the latest first
};

// Everything one frame of the ticker shows: the lines drawn, where, and the
// look they are drawn in, on a surface of format (Invalid: not an image's,
// or scaled). Equal keys paint equal pixels.
struct TickerFrameKey {
    QString current;
    QString next; // empty unless a line rolls in
    int currentLeft = 0;
    int currentTop = 0;
    int nextLeft = 0;
    int nextTop = 0;
    qint64 background = 0;
    QFont font;
    QColor colour;
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    friend bool operator==(const TickerFrameKey&, const TickerFrameKey&) = default;
};
TickerFrameKey tickerFrameKey(const TickerMachine& machine, const QImage& background, const QFont& font,
    int ascent, const QColor& textColour, QSize size, QImage::Format format);

// The ticker's frames drawn ahead as images of the surface's pixel format,
// which a paint copies: a resting or scrolling line's from its strip, a
// roll's steps drawn once and kept, since the lines come round again and
// roll alike each time. A frame stands for drawing only where a copy equals
// it: opaque 32-bit pixels, unscaled, an opaque background covering the
// ticker (TickerStrip's conditions); elsewhere there is none. Main thread only.
class TickerFrames {
public:
    // The frame key describes (made from machine and the look passed); null
    // when no frame stands for drawing it.
    QImage frame(const TickerFrameKey& key, const TickerMachine& machine, TickerLines& lines,
        const QImage& background, const QFont& font, int ascent, const QColor& textColour);
    // The strip a resting or scrolling line's frame (key) is copied from, and
    // the column of the ticker's left edge in it; null for a roll's frame or
    // where frame() is null.
    const QImage* strip(const TickerFrameKey& key, const TickerMachine& machine, TickerLines& lines,
        const QImage& background, const QFont& font, int ascent, const QColor& textColour, int& from);
    // Bytes of the kept roll steps: at most 256 KB, the oldest let go first.
    qint64 keptBytes() const { return m_keptBytes; }

private:
    struct Kept {
        TickerFrameKey key;
        QImage image;
    };
    TickerStrip m_strip;
    std::vector<Kept> m_rolls; // the oldest first
    qint64 m_keptBytes = 0;
    TickerFrameKey m_lastKey;
    QImage m_last;
};

// The rows in which two frames of one size and format differ, as a band as
// wide as the frames; empty when they are equal.
QRect changedRows(const QImage& before, const QImage& after);

// The ticker's background, width x height: the panel's shading (a gradient
// as high as the panel, parentHeight) from deltaHeight rows down (the
// ticker's top within its panel), so it continues the panel behind the
// ticker. Opaque when colour is. Null for no size.
QImage makeTickerBackground(const QColor& colour, int width, int height, int parentHeight, int deltaHeight);
// Paints the marquee panel: a band shaded up by 0.2 with a 2-pixel margin,
// framed by a 3-pixel rounded rectangle (8 by 8 corners) in the band's last
// colour.
void paintMarquee(QPainter& g, const QColor& colour);

// The information ticker (ScrollingTextCanvas), a child of a MarqueeCanvas.
// It does not move by itself: the marquee timer calls Update() once a tick.
// Once coloured it paints every pixel itself (its background is the panel's
// shading), so the panel is never repainted under it; it shapes a line once
// and holds a background only as large as itself. A step repaints only the
// rows whose pixels it changed, and none when it changed none: each repaint
// of a shown window costs a paint and a round trip to the display server.
// On an X server, when its frames are drawn ahead (an opaque background, one
// device pixel a pixel, a window whose pixels are RGB32's), it draws on a
// native X window of its own: the current line's strip is kept on the
// server, so that a resting or scrolling step is a copy from it, a roll's
// step puts the changed rows, and an exposure puts the whole frame, neither
// through Qt's repaint and backing store nor waiting for the server; a grab
// still paints through Qt. Its X window follows the ticker wherever an
// ancestor without a window of its own moves it (the content below a toolbar
// that shows or hides): Qt moves a native window only when its own widget
// moves. Main thread only.
class ScrollingTextCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ScrollingTextCanvas(QWidget* parent = nullptr, const DrawnLook* look = nullptr);

    void setText(const QStringList& lines);
    void setTime(const std::vector<double>& seconds);
    void updateText(int index, const QString& text);
    // The background colour; the text takes the colour for text on it.
    Q_INVOKABLE void setColor(const QColor& colour);
    // After a change of the list font size (the recolouring passes it; the
    // size itself is read from the look).
    Q_INVOKABLE void updateTextSize(int size);
    void updateTextSize();
    // One tick of the scroll machine.
    void Update();

    int scrollState() const { return m_machine.scrollState; }
    void setScrollState(int state) { m_machine.scrollState = state; }
    bool Bold = true;

    const TickerMachine& machine() const { return m_machine; }
    QColor textColor() const { return m_textColor; }
    const QImage& backgroundPic() const { return m_backgroundPic; }
    void setLook(const DrawnLook* look);
    // Frames go straight into the ticker's X window.
    bool drawsStraight() const { return m_straight; }
    // Puts into the X window and copies from the kept strip so far, a step's
    // or an exposure's.
    long straightPuts() const { return m_straightPuts; }
    // Strips sent to the X server to be kept there so far.
    long keptStrips() const { return m_keptStrips; }

    // Nothing paints on the ticker's window while it draws straight.
    QPaintEngine* paintEngine() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Watches the ancestors between the ticker and its native parent, whose
    // moves carry the ticker but not its X window.
    void watchAncestors();
    // Puts the X window where the ticker is within its native parent.
    void followAncestors();
    const DrawnLook& look() const;
    const TickerSurface& surface() const;
    // Made again only when the look's list size or Bold changed: the ticker
    // asks for it at every step.
    const QFont& textFont() const;
    void MakeBackground();
    TickerFrameKey frameKey(QImage::Format format) const;
    // After a step: repaints the rows whose pixels the step changed, or
    // drawing straight, puts them or copies the frame from the kept strip.
    void repaintChanged();
    // Drawing straight, shows the frame of key by a copy from its strip kept
    // on the server (sending the strip first when another is kept); false
    // when key's frame is not a strip's.
    bool showFromStrip(const TickerFrameKey& key);
    // Whether the ticker can draw straight now; switches Qt's painting of it
    // off or on to match, asking for a paint when it switches.
    bool followStraight();
    // Puts the whole current frame (an exposure's, a paint's).
    void putWhole();

    const DrawnLook* m_look = nullptr;
    TickerMachine m_machine;
    QColor myBackColor { Qt::black };
    QColor m_textColor { Qt::black };
    bool m_hasColour = false;
    QImage m_backgroundPic;
    int m_backgroundParentHeight = -1;
    int m_backgroundTop = -1;
    TickerLines m_lines;
    TickerFrames m_frames;
    // What the ticker shows once the repaints asked for are done: the frame
    // last painted or asked for, and its key (null frame: not known, a step
    // repaints the whole ticker, unless copied from the kept strip).
    TickerFrameKey m_shownKey;
    QImage m_shownFrame;
    // The window shows m_shownKey's frame, copied from the kept strip.
    bool m_shownFromStrip = false;
    X11WindowPixels m_window;
    std::vector<QPointer<QWidget>> m_ancestors;
    bool m_straight = false;
    long m_straightPuts = 0;
    long m_keptStrips = 0;
    mutable QFont m_font;
    mutable int m_fontSize = -1;
    mutable bool m_fontBold = false;
    mutable int m_fontMade = 0; // counts the fonts made
    // What the scroll machine measures on, kept while the size and font stay.
    mutable TickerSurface m_surface;
    mutable int m_surfaceFont = -1; // m_fontMade when measured
};

// The shaded, framed panel behind the tickers (MarqueeCanvas).
class MarqueeCanvas : public QWidget {
    Q_OBJECT
public:
    explicit MarqueeCanvas(QWidget* parent = nullptr);

    Q_INVOKABLE void setColor(const QColor& colour);
    QColor color() const { return myColor; }

Q_SIGNALS:
    // Before the panel is drawn.
    void Paint(QPainter* g);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor myColor { Qt::black };
};
