/*
 * Draws the play-time bar in a paint that the owner steers: paintEvent keeps its painter in
 * mPainting and raises Paint, and the owner's slot calls back into UpdateProgressbar and
 * DisplayMode. Both end in showMode, which fits and centres the mode text. Outside a paint,
 * DisplayMode and setElapsed only store their value and ask for a repaint. The stored mode name
 * and elapsed time are also what screen readers are given.
 */
#include "controls/widgets/progressbar_canvas.h"

#include "controls/drawn/text_fit.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "services/graphics/graphic_utils.h"
#include "services/graphics/text_fitting.h"
#include "state/window_colours.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

const QString kCheckMark = QString(QChar(0x2713));

// Saturation and brightness move 0.2 toward the middle of their range.
double towardMiddle(double x)
{
    // For an x in 0..1 the result stays in that range and differs from x by 0.2: 0 gives 0.2, 0.5
    // gives 0.3 and 0.9 gives 0.7.
    return x < 0.5 ? x + 0.2 : x - 0.2;
}

} // namespace

ProgressbarCanvas::ProgressbarCanvas(QWidget* parent)
    : QWidget(parent)
{
    ControlAccessibility::install();
}

void ProgressbarCanvas::setTotalTime(int seconds)
{
    mTotalTime = seconds;
    // 6000 seconds are 100 minutes. showMode takes the same margin off both sides of the mode
    // text.
    mTimeStrPad = seconds < 6000 ? 32 : 38;
}

int ProgressbarCanvas::fillWidth(int width, int elapsed) const
{
    if (mTotalTime <= 0)
        return 1;
    // 15 of 60 seconds in a 200-pixel bar fill 50 pixels; 90 seconds are held at 60 and fill all
    // 200. Being a double, part keeps the product below out of integer arithmetic.
    const double part = std::clamp(elapsed, 0, mTotalTime);
    return std::max(1, GlobalMethods::truncated(width * part / mTotalTime));
}

QFont ProgressbarCanvas::textFont() const
{
    QFont f = font();
    f.setPixelSize(10);
    f.setBold(Bold);
    return f;
}

void ProgressbarCanvas::setElapsed(int seconds)
{
    if (seconds == mLastElapsed)
        return;
    mLastElapsed = seconds;
    // Painted, so the accessibility layer tells a screen reader the new
    // time once it is drawn.
    update();
}

void ProgressbarCanvas::UpdateProgressbar(QPainter& g, int elapsed)
{
    ErrorReporter::Guarded([&] {
        mLastElapsed = elapsed;
        const int w = width();
        g.save();
        g.setRenderHint(QPainter::Antialiasing, true);
        if (TimerOn) {
            g.setPen(Qt::NoPen);
            g.setBrush(mBarColor);
            // The whole bar is laid down in the bar colour first; the elapsed part then covers it
            // from the left in the back colour.
            g.drawRoundedRect(QRectF(0, 0, w, height()), 4, 4);
            g.setBrush(mBackColor);
            g.drawRoundedRect(QRectF(0, 0, fillWidth(w, elapsed), height()), 4, 4);
        }
        g.setPen(mTextColor);
        g.setFont(textFont());
        g.drawText(4, textBottom(), GlobalMethods::MinSec(elapsed));
        g.drawText(std::max(0, w - mTimeStrPad), textBottom(), GlobalMethods::MinSec(mTotalTime));
        g.restore();
        showMode(g);
    });
}

void ProgressbarCanvas::setColor(const QColor& c)
{
    ErrorReporter::Guarded([&] {
        mBackColor = c;
        mTextColor = WinSchemes::ColorText(c);
        // Greys have no hue and report -1, which is raised to 0 below. Black therefore gets
        // saturation 0.2 and brightness 0.2, which sets the bar apart from the elapsed part.
        const QColor hsv = c.toHsv();
        mBarColor = GraphicUtils::HSV(std::max(0.0, double(hsv.hsvHueF())),
            towardMiddle(double(hsv.hsvSaturationF())), towardMiddle(double(hsv.valueF())));
        update();
    });
}

void ProgressbarCanvas::DisplayMode(int mode, int count)
{
    ErrorReporter::Guarded([&] {
        QString word;
        switch (mode) {
        case 0:
            word = QStringLiteral("Shuffled");
            break;
        case 1:
            word = QStringLiteral("In Order");
            break;
        case 2:
            word = QString::number(count) + u' ' + kCheckMark + QStringLiteral("marked");
            break;
        case 3:
            word = QStringLiteral("TimeOfDay");
            break;
        default:
            // Left before mModeName is touched, so an unknown mode keeps the text shown so far.
            return;
        }
        const QString name = theMethod + u' ' + word;
        // Within a paint the text is drawn at once, since asking for an update here would bring on
        // one paint after another. Outside, only a changed text repaints.
        if (mPainting != nullptr) {
            mModeName = name;
            showMode(*mPainting);
        } else if (name != mModeName) {
            mModeName = name;
            update();
        }
    });
}

void ProgressbarCanvas::showMode(QPainter& g)
{
    g.save();
    g.setPen(mTextColor);
    const int margin = TimerOn ? mTimeStrPad : 0;
    // The margin counts twice to keep the centred text clear of the times: a 200-pixel bar with a
    // margin of 32 leaves 136.
    const int room = width() - 2 * margin;
    // Smaller before shorter: the whole text at a smaller size where that
    // fits, shortened in the middle only at the smallest.
    g.setFont(TextFit::FittingFont(textFont(), mModeName, room));
    const QFontMetrics metrics(g.font());
    const QString text = GlobalMethods::TruncMidToWidth(metrics, mModeName, room);
    mShownMode = text;
    mTextLeft = (width() - metrics.horizontalAdvance(text)) / 2;
    g.drawText(mTextLeft, textBottom(), text);
    g.restore();
}

void ProgressbarCanvas::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    mPainting = &g;
    Q_EMIT Paint(g);
    // The painter dies with this call, so a later DisplayMode must find no pointer to it.
    mPainting = nullptr;
}

void ProgressbarCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_EMIT DoubleClick();
    QWidget::mouseDoubleClickEvent(event);
}

QString ProgressbarCanvas::accessibleCaption() const
{
    return mModeName;
}

QString ProgressbarCanvas::accessibleValue() const
{
    if (!TimerOn)
        return {};
    return GlobalMethods::MinSec(mLastElapsed) + QStringLiteral(" of ") + GlobalMethods::MinSec(mTotalTime);
}
