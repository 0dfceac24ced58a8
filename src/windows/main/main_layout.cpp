/*
 * Computes pixel positions, button texts and a window position from plain values, without touching
 * a widget. In the layout pass the status display's width comes first and the slider, search field
 * and window buttons are placed from it, so the order of the assignments matters. The two lists
 * are divided separately, from the width and the saved themes width alone.
 */
#include "windows/main/main_layout.h"

#include "controls/volume_texts.h"

#include <QPoint>
#include <QRect>
#include <QTime>

#include <algorithm>

namespace MainLayout {

Result compute(const Input& in)
{
    Result out;
    const int w = std::max(in.width, 0);
    const double minWidth = in.small ? kSmallWidth : kNormalMinWidth;
    const double r = w / minWidth;
    // Grows with the square of the window's stretch: the status display
    // takes most of the room a wider window gives.
    const double k = (r * r + 0.49) / 1.49;

    // At the minimum width r and k are 1 and the display is 160 wide; at 1220 in normal mode r is
    // 2, k about 3.01 and the width 482. From there it grows up to 800.
    out.marqueeWidth = static_cast<int>(std::min(160.0 * k, 800.0));
    out.marqueeLeft = (w - out.marqueeWidth) / 2;
    out.lineWidth = out.marqueeWidth - 8;
    out.lineLeft = out.marqueeLeft + 4;
    out.timerOnLeft = out.lineLeft;
    out.timerSetLeft = out.marqueeLeft + out.marqueeWidth - 16;
    out.progressWidth = out.marqueeWidth - 42;
    out.progressLeft = out.marqueeLeft + 21;

    if (!in.small) {
        out.sliderWidth = static_cast<int>(std::min(50.0 * k, 150.0));
        // The volume group sits centred between the forward button and the status display.
        out.sliderLeft = (kForwardLeft + out.marqueeLeft + kForwardWidth - out.sliderWidth - kSpeakerWidth
                             - kMuteWidth - 5)
            / 2;
        out.searchWidth = static_cast<int>(std::min(104.0 * r, 250.0));
        out.searchLeft = w - 20 - out.searchWidth;
        // Centres the three window buttons between the display's right edge and the search field;
        // the picture button is the rightmost, and the other two step left from it.
        out.pictureLeft = (out.searchLeft + out.marqueeLeft + out.marqueeWidth + kWindowButtonWidth) / 2;
        out.recordLeft = out.pictureLeft - kWindowButtonWidth;
        out.volsLeft = out.recordLeft - kWindowButtonWidth;
    } else {
        out.sliderWidth = 85;
        out.sliderLeft = out.marqueeLeft + out.marqueeWidth + 10;
    }
    out.speakerLeft = out.sliderLeft + out.sliderWidth + 3;
    out.muteLeft = out.speakerLeft + kSpeakerWidth + 2;

    // The themes list gives way first; its saved width is kept for when the window grows again.
    const int m = std::max(w - in.themeWidth, kMinMoodsWidth);
    // With a width of 200 and a saved 157, m is 100 and the themes list gets the remaining 100.
    out.moodsWidth = m;
    out.themesWidth = w - m;
    out.moodsLeft = out.themesWidth;
    out.dividerLeft = out.moodsLeft - in.dividerMargin;
    out.moodLabelLeft = out.moodsLeft + 1;
    out.moodLabelWidth = m - 1;
    out.themeLabelWidth = out.themesWidth - 1;
    return out;
}

int speakerLevel(int sliderValue, bool sliderEnabled)
{
    return VolumeTexts::SpeakerLevel(sliderValue, sliderEnabled);
}

QString shortTime12(const QTime& time)
{
    if (!time.isValid())
        return {};
    const int hour = time.hour();
    // Hours 0 and 12 both leave 0 and show as 12; 13 shows as 1.
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(shown)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

ButtonTexts scheduleTexts(bool scheduleOn, const QTime& next)
{
    if (scheduleOn) {
        const QString at = shortTime12(next);
        // An invalid time gives an empty text, and trimmed() then drops the blank after "at".
        return { QStringLiteral("Scheduled @"), at, (QStringLiteral("Scheduled at ") + at).trimmed() };
    }
    return { QStringLiteral("No Moods"), QStringLiteral("Scheduled"), QStringLiteral("No Moods Scheduled") };
}

ButtonTexts sleepWakeTexts(bool sleepOn, const QTime& sleepAt, bool wakeOn, const QTime& wakeAt)
{
    const QString sleep
        = sleepOn ? QStringLiteral("Sleep ") + shortTime12(sleepAt) : QStringLiteral("Sleep off");
    const QString wake = wakeOn ? QStringLiteral("Wake ") + shortTime12(wakeAt) : QStringLiteral("Wake off");
    return { sleep, wake, sleep + QStringLiteral(", ") + wake };
}

QPoint limitPosition(const QRect& window, const QRect& screen, int keep)
{
    const int keepX = std::min(keep, window.width());
    const int keepY = std::min(keep, window.height());
    // 64-bit on the way: a stored position may be anything.
    const long long minX = static_cast<long long>(screen.left()) - window.width() + keepX;
    // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919, a window
    // 800 wide with keep 50 may have its left edge from -750 to 1870.
    const long long maxX = static_cast<long long>(screen.right()) + 1 - keepX;
    // The title bar stays reachable: the top never goes above the screen.
    const long long minY = screen.top();
    const long long maxY = static_cast<long long>(screen.bottom()) + 1 - keepY;
    const long long x = std::clamp(static_cast<long long>(window.x()), minX, std::max(minX, maxX));
    // std::clamp needs its lower bound not above the upper one. A screen lower than keepY would
    // break that, so the minimum wins then.
    const long long y = std::clamp(static_cast<long long>(window.y()), minY, std::max(minY, maxY));
    return { static_cast<int>(x), static_cast<int>(y) };
}

} // namespace MainLayout
