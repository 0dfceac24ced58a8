/*
 * Shows a count of seconds as six seven-bar digits in three pairs with a colon between them. The
 * display splits the seconds into pairs and hands each digit to its own child canvas, which keeps
 * it and paints the bars it needs. Both kinds of child take their colour from the display while
 * painting, so the colour is held in one place. The shown text is read back from the canvases, so
 * it tells what they show rather than the number last given.
 */
#include "controls/widgets/led_display.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>

LEDCanvas::LEDCanvas(QWidget* parent)
    : QWidget(parent)
{
}

// Keeps only the last decimal digit of the magnitude: 12 is stored as 2 and -7 as 7.
void LEDCanvas::setDigit(int value)
{
    // Through long long so that INT_MIN has a magnitude too.
    mDigit = static_cast<int>(std::llabs(static_cast<long long>(value)) % 10);
    update();
}

// On a 20 by 30 canvas s is 2, p is 1, half is 14 and upper is 13, so mid starts at y 14 and the
// lower uprights at 15. Below a width of 10, s is 0 and the bars have no thickness.
std::vector<QRect> LEDCanvas::bars(int d, int w, int h)
{
    const int s = static_cast<int>(w * 0.1);
    const int p = static_cast<int>(std::ceil(w * 0.01));
    const double half = (h - 2) / 2.0;
    const int upper = static_cast<int>(half - p);
    const QRect top(s + p, 0, w - 2 * s - 2 * p - 1, s);
    const QRect leftTop(0, 0, s, upper);
    const QRect rightTop(w - s - 1, 0, s, upper);
    const QRect mid(s + p, static_cast<int>(half), w - 2 * s - 2 * p - 1, s);
    const QRect leftBottom(0, static_cast<int>(half + p), s, upper);
    const QRect rightBottom(w - s - 1, static_cast<int>(half + p), s, upper);
    const QRect bottom(s + p, h - s - 1, w - 2 * s - 2 * p - 1, s);
    switch (d) {
    case 0:
        return { top, leftTop, rightTop, leftBottom, rightBottom, bottom };
    case 1:
        return { rightTop, rightBottom };
    case 2:
        return { top, rightTop, mid, leftBottom, bottom };
    case 3:
        return { top, rightTop, mid, rightBottom, bottom };
    case 4:
        return { leftTop, rightTop, mid, rightBottom };
    case 5:
        return { top, leftTop, mid, rightBottom, bottom };
    case 6:
        return { leftTop, mid, rightBottom, leftBottom, bottom };
    case 7:
        return { top, rightTop, rightBottom };
    case 8:
        return { top, leftTop, rightTop, mid, leftBottom, rightBottom, bottom };
    case 9:
        return { top, leftTop, rightTop, mid, rightBottom, bottom };
    default:
        return {};
    }
}

void LEDCanvas::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.setBrush(Qt::black);
    // A directly connected slot may change the brush here, before the bars are filled with it;
    // otherwise they stay black.
    Q_EMIT Paint(g);
    for (const QRect& bar : bars(mDigit, width(), height()))
        if (bar.width() > 0 && bar.height() > 0)
            g.fillRect(bar, g.brush());
}

namespace {

// The two dots between the pairs, squares as wide as the canvas.
class ColonCanvas : public QWidget {
public:
    ColonCanvas(const QColor* colour, QWidget* parent)
        : QWidget(parent)
        , m_colour(colour)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter g(this);
        const int w = width();
        const int h = height();
        g.fillRect(0, static_cast<int>(h * 0.25), w, w, *m_colour);
        g.fillRect(0, static_cast<int>(h * 0.75 - w), w, w, *m_colour);
    }

private:
    // Points at the owner's colour instead of copying it, so the next paint uses its current
    // value.
    const QColor* m_colour;
};

} // namespace

HMS_LED_Display::HMS_LED_Display(QWidget* parent)
    : QWidget(parent)
{
    ControlAccessibility::install();
    resize(175, 40);
    // Left edge of the digits counted from the right, then the colons.
    constexpr std::array<int, 6> digitLeft { 150, 125, 90, 65, 30, 5 };
    // Index 0 is the rightmost digit, the units of the seconds; setValue and shownText rely on
    // this order.
    for (size_t i = 0; i < mDigits.size(); ++i) {
        auto* digit = new LEDCanvas(this);
        digit->setGeometry(digitLeft[i], 5, 20, 30);
        digit->setFocusPolicy(Qt::NoFocus);
        connect(digit, &LEDCanvas::Paint, this, [this](QPainter& g) { g.setBrush(digitColor); });
        mDigits[i] = digit;
    }
    constexpr std::array<int, 2> colonLeft { 115, 55 };
    for (size_t i = 0; i < mColons.size(); ++i) {
        auto* colon = new ColonCanvas(&digitColor, this);
        colon->setGeometry(colonLeft[i], 5, 5, 30);
        mColons[i] = colon;
    }
}

// For 3725 the pairs are 5, 2 and 1, read as 01:02:05. Hours wrap at 100, since setDigit drops the
// higher digits.
void HMS_LED_Display::setValue(int seconds)
{
    const QString before = shownText();
    displayDigitPair(0, seconds % 60);
    displayDigitPair(1, (seconds % 3600) / 60);
    displayDigitPair(2, seconds / 3600);
    // The digits repaint themselves; a paint of the whole display is what
    // tells a listening screen reader of the new time.
    if (shownText() != before)
        update();
}

void HMS_LED_Display::displayDigitPair(int pair, int n)
{
    mDigits[static_cast<size_t>(2 * pair)]->setDigit(n % 10);
    mDigits[static_cast<size_t>(2 * pair + 1)]->setDigit(n / 10);
}

QString HMS_LED_Display::shownText() const
{
    QString text;
    for (int i = 5; i >= 0; --i) {
        text += QString::number(LED_digit(i)->digit());
        if (i == 4 || i == 2)
            text += u':';
    }
    return text;
}
