#pragma once

#include <QString>

class QPoint;
class QRect;
class QTime;

// The main window's layout pass as a pure computation: from the content
// width, the mode and the themes list's saved width, the left edges and
// widths of the controls that follow the width. Heights and tops stay as the
// form builds them. All measures in pixels.
namespace MainLayout {

// The form's sizes the pass starts from.
inline constexpr int kNormalMinWidth = 610;
inline constexpr int kNormalMinHeight = 350;
inline constexpr int kSmallWidth = 445;
inline constexpr int kTopPanelHeight = 62;
inline constexpr int kForwardLeft = 100;
inline constexpr int kForwardWidth = 30;
inline constexpr int kSpeakerWidth = 16;
inline constexpr int kMuteWidth = 10;
inline constexpr int kWindowButtonWidth = 27;
inline constexpr int kDividerWidth = 14;
inline constexpr int kDesignedThemeWidth = 157;
// The moods list never gets narrower than this.
inline constexpr int kMinMoodsWidth = 100;

struct Input {
    int width = kNormalMinWidth; // the window's content width
    bool small = false;
    int themeWidth = kDesignedThemeWidth; // the width the user gave the themes list
    int dividerMargin = kDividerWidth / 2;
};

struct Result {
    int marqueeLeft = 0, marqueeWidth = 0;
    int lineLeft = 0, lineWidth = 0; // both information lines
    int timerOnLeft = 0, timerSetLeft = 0;
    int progressLeft = 0, progressWidth = 0;
    int sliderLeft = 0, sliderWidth = 0;
    int speakerLeft = 0, muteLeft = 0;
    // Normal mode only (the search field and the window buttons are hidden
    // in small mode and keep their places).
    int searchLeft = 0, searchWidth = 0;
    int volsLeft = 0, recordLeft = 0, pictureLeft = 0;
    // The lists, in both modes.
    int themesWidth = 0, moodsLeft = 0, moodsWidth = 0, dividerLeft = 0;
    int moodLabelLeft = 0, moodLabelWidth = 0, themeLabelWidth = 0;
};

Result compute(const Input& in);

// The speaker's waves, 0..3, for the overall volume slider's value; 0 when
// the slider is disabled (the overall volume is muted).
int speakerLevel(int sliderValue, bool sliderEnabled);

// A time of day on the 12-hour clock: "7:05 PM", "12:30 AM".
QString shortTime12(const QTime& time);

// The two texts of a status button: the caption and the line below it,
// and both as one reads them, which screen readers say.
struct ButtonTexts {
    QString label;
    QString text;
    QString heard;
};
// "Scheduled @" over the next row's time while the schedule is on, else
// "No Moods" over "Scheduled": one phrase broken in two ("Scheduled at
// 7:05 PM", "No Moods Scheduled").
ButtonTexts scheduleTexts(bool scheduleOn, const QTime& next);
// "Sleep 10:30 PM" or "Sleep off" over "Wake 7:05 AM" or "Wake off": two
// settings ("Sleep off, Wake 7:05 AM").
ButtonTexts sleepWakeTexts(bool sleepOn, const QTime& sleepAt, bool wakeOn, const QTime& wakeAt);

// Where a window of frame `window` goes so that at least `keep` pixels of
// it, both ways, stay inside `screen` (a window smaller than that keeps all
// of it there). Positions far off, negative or huge come back.
QPoint limitPosition(const QRect& window, const QRect& screen, int keep);

} // namespace MainLayout
