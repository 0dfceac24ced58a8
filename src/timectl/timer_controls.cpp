/*
 * Lays out a timer panel with a clock field, a duration field and a row showing the current time,
 * and keeps the two fields and an EventTimer in step. A value reported by either field is written
 * to the bound timer, announced through eventTimeChanged, and copied to the other field. timeMode
 * says which field leads: 0 the clock, 1 the duration. DisplayCurrentTime() has to be called as
 * time passes, because it refreshes both the row and the field that follows.
 */
#include "timectl/timer_controls.h"

#include "controls/widgets/list_button.h"
#include "controls/widgets/told_changes.h"
#include "controls/widgets/widget_accessibility.h"
#include "services/clock.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "state/text_file_values.h"
#include "timectl/panel_parts.h"
#include "timectl/time_look.h"
#include "timectl/time_value_model.h"
#include "undo/controls/undoable_choice_controls.h"

namespace {

using PanelParts::label;

constexpr int kCaptionSize = 17;
constexpr int kNowSize = 13;

// Left edges of the unit captions under the digit pairs.
constexpr int kUnitLefts[] = { 62, 85, 115, 143 };

// The "Now:" row: its caption, the day, the time's digits and separators
// and AM or PM, heard as one element that reads the time of day it shows
// ("Now: 8:00:00 PM"), not as a label for each part. Its day is always
// today's, so it is not said.
class NowRow final : public QWidget, public AccessibleWidgetInfo {
public:
    explicit NowRow(QWidget* parent)
        : QWidget(parent)
    {
        setAccessibleName(QStringLiteral("Now"));
    }

    std::array<QLabel*, 4> digits {}; // hours, minutes, seconds, days
    QLabel* amPm = nullptr;

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return accessibleName(); }
    QString accessibleCaption() const override { return QStringLiteral("Now:"); }
    QString accessibleValue() const override
    {
        // fieldNumber() drops the leading zero of the hour alone, so "08", "05" and "00" are read
        // as "8:05:00".
        return QStringLiteral("%1:%2:%3 %4")
            .arg(TimeValueModel::fieldNumber(digits[0]->text()))
            .arg(digits[1]->text(), digits[2]->text(), amPm->text());
    }
    QString accessibleShownValue() const override { return accessibleValue(); }
    bool accessibleReadWhole() const override { return true; }
};

} // namespace

TimerControls::TimerControls(QWidget* parent)
    : QWidget(parent)
{
    resize(240, 100);
    // The parts sit at fixed coordinates without a layout, so a smaller panel would cut them off.
    setMinimumSize(240, 100);

    m_group = new UndoableGroupBox(this);
    m_group->setGeometry(0, 0, 240, 100);
    QFont groupFont = m_group->font();
    groupFont.setPixelSize(12);
    m_group->setFont(groupFont);
    QWidget* g = m_group;

    // The row's parts are placed in the panel's coordinates, less the row's
    // corner. It lies over the At/In group, not in it: it is the time both
    // panels of a window show, which a screen reader says once with the
    // window, where it would say it again with the group on the way to a
    // field.
    const QRect rowPlace(10, 3, 215, 22);
    // Created after the group, its sibling, so that it stacks above it and is not covered.
    auto* now = new NowRow(this);
    now->setGeometry(rowPlace);
    // Places are given in panel coordinates and shifted into the row: the days label at (61, 5)
    // lands at (51, 2).
    const auto part = [&](const QString& text, const QRect& place, int size, Qt::Alignment align) {
        return label(now, text, place.translated(-rowPlace.topLeft()), size, align);
    };
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    part(QStringLiteral("Now:"), QRect(10, 3, 45, 20), kNowSize, left);
    m_currentTime[3]
        = part(QStringLiteral("00"), QRect(61, 5, 22, 20), TimeLook::kFieldTextSize, Qt::AlignCenter);
    part(QStringLiteral("/"), QRect(82, 5, 5, 20), TimeLook::kFieldTextSize, Qt::AlignCenter);
    m_currentTime[0]
        = part(QStringLiteral("hh"), QRect(88, 5, 23, 20), TimeLook::kFieldTextSize, Qt::AlignCenter);
    part(QStringLiteral(":"), QRect(110, 5, 5, 18), TimeLook::kFieldTextSize, Qt::AlignCenter);
    m_currentTime[1]
        = part(QStringLiteral("mm"), QRect(116, 5, 23, 20), TimeLook::kFieldTextSize, Qt::AlignCenter);
    part(QStringLiteral(":"), QRect(138, 5, 5, 18), TimeLook::kFieldTextSize, Qt::AlignCenter);
    m_currentTime[2]
        = part(QStringLiteral("ss"), QRect(144, 5, 23, 20), TimeLook::kFieldTextSize, Qt::AlignCenter);
    m_ampm = part(QStringLiteral("AM"), QRect(185, 5, 40, 20), kNowSize, left);
    // The row reads these labels whenever its value is asked for, so the pointers must be filled
    // in once the labels exist. Both arrays use the same order, with the days last.
    now->digits = m_currentTime;
    now->amPm = m_ampm;

    QFont captionFont = font();
    captionFont.setPixelSize(kCaptionSize);
    // The index passed here becomes timeMode when the button acts, so it must match the mode of
    // the field beside it.
    const auto modeButton = [&](const QString& caption, const QRect& place, int index) {
        auto* b = new UndoableRadioButton(caption, g);
        b->setGeometry(place);
        b->setFont(captionFont);
        connect(
            b, &UndoableRadioButton::Action, this, [this, index] { modeSelectRadioButton_Action(index); });
        return b;
    };
    // Pair a clock with mode 0 and a duration with mode 1: the value model reports an edit for
    // undo only when the form and the mode agree.
    const auto field = [&](bool isClock, const QRect& place, int mode) {
        auto* f = new UndoableTimeControl(isClock, g);
        f->setGeometry(place);
        connect(f, &TimeControl::timerStatus, this, &TimerControls::timerStatus);
        connect(f, &TimeControl::setMode, this, [this, mode] { field_setMode(mode); });
        return f;
    };
    m_modeButtons[0] = modeButton(QStringLiteral("At:"), QRect(10, 30, 45, 20), 0);
    m_tod = field(true, QRect(60, 29, 170, 22), 0);
    m_modeButtons[1] = modeButton(QStringLiteral("In:"), QRect(10, 56, 45, 20), 1);
    m_et = field(false, QRect(60, 55, 170, 22), 1);
    // Has to follow the creation of both buttons and both fields, since it names all four.
    setTimerName({});
    PanelParts::unitLabels(g, kUnitLefts, 78, 30, Qt::AlignLeft | Qt::AlignVCenter);

    connect(m_tod, &TimeControl::updateTime, this, &TimerControls::tod_updateTime);
    connect(m_et, &TimeControl::updateTime, this, &TimerControls::et_updateTime);
    connect(m_tod, &UndoableTimeControl::Modified, this,
        [this](const UndoableActionPtr& a) { PanelParts::record(this, a, QStringLiteral("Clock")); });
    connect(m_et, &UndoableTimeControl::Modified, this,
        [this](const UndoableActionPtr& a) { PanelParts::record(this, a, QStringLiteral("Elapsed")); });
    connect(m_group, &UndoableGroupBox::Modified, this,
        [this](const UndoableActionPtr& a) { PanelParts::record(this, a, QStringLiteral("At/In")); });

    // Opening. The panel's own timer has an event time from the start, so a
    // change that comes before an owner binds its timer has one to write.
    m_now = wallClockNow();
    m_ownTimer.EventTime = Clock::now();
    setToolTip(QStringLiteral("The time of day for, or elapsed time until, this event (days are relative)"));
    m_et->aButton()->UseIcon(false);
}

// Only the pointer is kept, and later edits are written through it, so the timer must outlive the
// binding. Null selects the panel's own timer. Binding does not show the timer's value; setTime()
// does.
void TimerControls::setMyTimer(EventTimer* timer)
{
    m_timer = timer != nullptr ? timer : &m_ownTimer;
}

// Works on a copy: edits made afterwards change the panel's own timer and leave the caller's
// untouched.
void TimerControls::loadTimer(const EventTimer& timer)
{
    m_ownTimer = timer;
    m_timer = &m_ownTimer;
}

// "Tea" gives "Tea timer" for the group, "Tea At:" and "Tea In:" for the buttons, and "Tea At" and
// "Tea In" for the fields. An empty name gives "Timer", "At:", "In:", "At" and "In".
void TimerControls::setTimerName(const QString& name)
{
    const QString owner = name.isEmpty() ? QString() : name + QLatin1Char(' ');
    m_group->setAccessibleName(name.isEmpty() ? QStringLiteral("Timer") : owner + QStringLiteral("timer"));
    m_modeButtons[0]->setAccessibleName(owner + QStringLiteral("At:"));
    m_modeButtons[1]->setAccessibleName(owner + QStringLiteral("In:"));
    m_tod->setFieldName(owner + QStringLiteral("At"));
    m_et->setFieldName(owner + QStringLiteral("In"));
}

void TimerControls::init()
{
    // Both fields start on the units digit of the hours. This comes before a button is checked,
    // because modeSelectRadioButton_Action() uses timeIndex to place the focus.
    for (UndoableTimeControl* f : { m_tod, m_et }) {
        f->timeIndex = 1;
        f->time(1)->digitPosition = 1;
    }
    // Any mode other than 1 opens as the clock.
    UndoableRadioButton* selected = modeSelectRadioButton(timeMode == 1 ? 1 : 0);
    selected->setChecked(true);
    m_group->initButtons(selected);
}

void TimerControls::modeSelectRadioButton_Action(int index)
{
    // Stored before the focus moves, so a setMode raised by the field on the way meets the early
    // return in field_setMode().
    timeMode = index;
    // Both fields get the mode, not just the chosen one, so that the other stops reporting its
    // changes for undo.
    m_tod->setMyTimeMode(index);
    m_et->setMyTimeMode(index);
    UndoableTimeControl* f = index == 0 ? m_tod : m_et;
    QWidget* digits = f->time(std::clamp(f->timeIndex, 0, 3));
    // The user's choice (a click, Space, an undo) is heard with the focus
    // it sends to the digits.
    if (UndoableRadioButton* chosen = modeSelectRadioButton(index); chosen->userChecked)
        ControlAccessibility::tellChangeAsFocusMovesTo(chosen, digits);
    digits->setFocus(Qt::OtherFocusReason);
}

// Working in a field selects its mode by checking the matching radio button, so this path and a
// click on the button share the same handling.
void TimerControls::field_setMode(int mode)
{
    if (timeMode == mode)
        return;
    // The user is working in the other field: that is the user's switch.
    UndoableRadioButton* b = modeSelectRadioButton(mode);
    // The flag is up only around setChecked(), so handlers that run inside it see a user's choice,
    // while later checks made by the program do not count as one.
    b->userChecked = true;
    b->setChecked(true);
    b->userChecked = false;
    ControlAccessibility::tellChange(b);
}

// Both timer members are written before the signal, so a listener that reads the timer finds a
// matching pair.
void TimerControls::writeTimer(double eventTime, double duration)
{
    m_timer->EventTime = wallClockMoment(eventTime);
    m_timer->TimeLeft = duration;
    // A copy: a listener may load the panel's timer anew.
    const QDateTime at = m_timer->EventTime;
    Q_EMIT eventTimeChanged(at, duration);
}

void TimerControls::tod_updateTime(double eventTime, double duration)
{
    // The timer is written first because DisplayEventStatus() below takes the event time from it.
    writeTimer(eventTime, duration);
    m_et->setTotalSeconds(eventTime);
    m_et->setSecondsLeft(duration);
    m_et->DisplayEventLength();
    DisplayEventStatus();
}

// The mirror of tod_updateTime(): a duration of 1:30:00 set at 8:00 PM makes the clock field show
// 9:30:00 PM.
void TimerControls::et_updateTime(double eventTime, double duration)
{
    writeTimer(eventTime, duration);
    m_tod->setTotalSeconds(eventTime);
    m_tod->setSecondsLeft(duration);
    m_tod->DisplayEventTime();
    DisplayEventStatus();
}

// Loads the bound timer into the leading field: clock mode uses EventTime, duration mode uses
// TimeLeft and ignores EventTime.
void TimerControls::setTime()
{
    ErrorReporter::Guarded([&] {
        if (timeMode == 0) {
            const QDateTime& event = m_timer->EventTime;
            // An invalid event time, or one before the last clock reading, is replaced by the
            // present: a timer left at 7 PM opens at 8 PM if that is the time now.
            if (!event.isValid() || TextFileValues::TotalSeconds(event) < m_now) {
                m_now = wallClockNow();
                m_tod->setTotalSeconds(m_now);
            } else {
                m_tod->setTotalSeconds(TextFileValues::TotalSeconds(event));
            }
            m_tod->setEventTime();
        } else {
            m_et->setSecondsLeft(m_timer->TimeLeft);
            m_et->setEventTime();
        }
        DisplayEventStatus();
    });
}

void TimerControls::setTimerState(bool isOn)
{
    if (isOn) {
        if (timeMode == 0)
            m_tod->UpdateEventTime();
        else
            m_et->UpdateEventLength();
    } else {
        DisplayEventStatus();
    }
    m_timer->On = isOn;
}

void TimerControls::DisplayCurrentTime()
{
    ErrorReporter::Guarded([&] {
        // The clock is read once and kept in m_now, so the row and the field refreshed at the end
        // are computed from the same instant.
        m_now = wallClockNow();
        QString h, m, s, amPm;
        GlobalMethods::formattedTime(wallClockMoment(m_now), h, m, s, amPm, false);
        m_currentTime[0]->setText(h);
        m_currentTime[1]->setText(m);
        m_currentTime[2]->setText(s);
        m_ampm->setText(amPm);
        updateSelectedTimeField();
    });
}

// Refreshes the field that is not selected, as the clock runs. With the event fixed at 9:00:00 PM,
// the duration goes from 01:00:00 at 8:00:00 to 00:59:59 a second later. With a duration fixed at
// 1:30:00, the event time moves forward with the clock instead.
void TimerControls::updateSelectedTimeField()
{
    ErrorReporter::Guarded([&] {
        if (timeMode == 0) {
            // Limited by the duration field's own range, so an event that has passed shows the
            // minimum and not a negative time.
            m_et->setSecondsLeft(
                GlobalMethods::Limit(m_tod->totalSeconds() - m_now, m_et->minSeconds(), m_et->maxSeconds()));
            m_et->DisplayEventLength();
        } else {
            m_tod->setTotalSeconds(m_et->secondsLeft() + m_now);
            // Passing m_now makes the days count from the same instant the event time was computed
            // from.
            m_tod->DisplayEventTime(m_now);
        }
    });
}

void TimerControls::DisplayEventStatus()
{
    ErrorReporter::Guarded([&] {
        // Both conditions are needed: a timer that is on but has no valid event time is reported
        // as off too.
        const QString text = m_timer->On && m_timer->EventTime.isValid()
            ? QStringLiteral("at ") + GlobalMethods::longTime12US(m_timer->EventTime)
            : QStringLiteral(" (off)");
        Q_EMIT eventStatus(text);
    });
}
