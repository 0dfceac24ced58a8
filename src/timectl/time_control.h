#pragma once

#include "timectl/time_edit_field.h"
#include "timectl/time_value_model.h"

#include <QLabel>
#include <QWidget>

#include <array>

class ListButton;
class QToolButton;

// The time-entry control: a clock time within the next 31 days (clock form,
// with an AM/PM button) or a duration (with a Reset button), shown as
// dd/hh:mm:ss in four two-digit fields on a rounded background, with step
// arrows. 170 x 22 pixels; the control itself takes no focus, its fields do.
//
// Owners show a value by setting totalSeconds or secondsLeft and calling
// setEventTime (or a display method), and learn every value through
// updateTime. The form is chosen at construction. "Now" is read from the
// program's clock (Clock::now()) whenever a computation needs it; the
// control has no timer of its own.
//
// Keys in a field: digits, Delete, Backspace, the arrows (Up/Down step the
// digit under edit, ten units on the first digit), Tab between the fields
// and on to the AM/PM or Reset button (a stop of its own; the step arrows
// are Up and Down's); "A" and "P" choose AM and PM in clock form, "R" resets
// a duration. The wheel steps like Up and Down. Main thread only.
class TimeControl : public QWidget {
    Q_OBJECT

public:
    explicit TimeControl(bool isClock, QWidget* parent = nullptr);

    // ---- The value (see TimeValueModel).
    bool IsClock() const { return m.IsClock; }
    double secondsLeft() const { return m.secondsLeft; }
    double totalSeconds() const { return m.totalSeconds; }
    void setSecondsLeft(double s) { m.secondsLeft = s; }
    void setTotalSeconds(double t) { m.totalSeconds = t; }
    double minSeconds() const { return m.minSeconds; }
    double maxSeconds() const { return m.maxSeconds; }
    void setMinSeconds(double s) { m.minSeconds = s; }
    int myTimeMode() const { return m.myTimeMode; }
    void setMyTimeMode(int mode) { m.myTimeMode = mode; }
    bool userChanged() const { return m.userChanged; }
    // "now" of the last computation.
    double NowTime() const { return m_now; }

    // The field that keys, arrows and the wheel act on: the one that last
    // gained the focus (0 days ... 3 seconds).
    int timeIndex = 2;
    // True while one of the four fields has the focus.
    bool focusIsHere() const { return m_focusIsHere; }

    TimeEditField* time(int i) const { return m_fields.at(static_cast<size_t>(i)); }
    ListButton* aButton() const { return m_aButton; }
    QToolButton* arrowUp() const { return m_up; }
    QToolButton* arrowDown() const { return m_down; }

    // The name screen readers hear for the control ("At", "Repeat Every"),
    // which each of its parts says too, so that two controls of one window
    // are never heard alike: "At: Hours", "At: Reset", "At: Step up". Owners
    // name the control by this, not by setAccessibleName, which would leave
    // the parts named by their kind alone ("Hours", "Reset").
    void setFieldName(const QString& name);

    // ---- Reading the fields, applying and showing the value.
    void UpdateEventLength();
    void UpdateEventTime();
    void updateEvent();
    void SetEventTime(double now);
    void setEventTime();
    void DisplayEventTime(double now);
    void DisplayEventTime();
    void DisplayEventLength();
    void timeUp(int step);

    // The whole value as read aloud: "01 days 01:30:00", "9:00:00 PM" (and
    // ", 1 day from today" beyond today).
    QString accessibleValue() const;
    // The time shown, in the words the control's name carries: the clock
    // time as read aloud, or the duration's parts that are not zero ("1
    // day", "1 hour 30 minutes"; "0 seconds" for none).
    QString accessibleTimeWords() const;
    // A value typed or read in through the accessibility layer, in the form
    // accessibleValue() gives or as dd/hh:mm:ss (with AM or PM in clock
    // form); applied as a user edit. False when the text is not a time.
    bool setAccessibleValue(const QString& text);
    // The number screen readers read and set, and its range now: the
    // duration in seconds, or the clock time in seconds from today's
    // midnight (9:00 PM today is 75600, 8:15 AM tomorrow 116100). The range
    // holds the value shown, also a clock time the clock has passed since it
    // was shown. A number set is a user edit.
    double accessibleNumber() const;
    double accessibleMinimum() const;
    double accessibleMaximum() const;
    void setAccessibleNumber(double number);

Q_SIGNALS:
    void timerStatus(bool isOn);
    void updateTime(double totalSeconds, double secondsLeft);
    void setMode();
    // The undo pair of a plain control: the value before an edit and after
    // it. The undoable control takes them itself (onTimeInit, onSaveTime).
    void SaveTime(double value);
    void TimeInit(double value);

protected:
    // A field gained the focus with the value before the edit; a user change
    // produced a new value. By default they raise TimeInit and SaveTime.
    virtual void onTimeInit(double value) { Q_EMIT TimeInit(value); }
    virtual void onSaveTime(double value) { Q_EMIT SaveTime(value); }

    void Save4Undo();

    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TimeValueModel m;

private:
    void time_Update();
    void time_GotFocus(int i);
    void time_LostFocus();
    void time_nextField(int i);
    void time_prevField(int i);
    void time_moveField(int i);
    bool time_KeyDown(const QString& key);
    void aButton_Action();
    void focusField(int i);
    void nameParts();
    TimeValueModel::Texts fieldTexts() const;
    void showTexts(const TimeValueModel::Texts& texts);

    std::array<TimeEditField*, 4> m_fields {};
    std::array<QLabel*, 3> m_colons {};
    ListButton* m_aButton = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    double m_now = 0;
    bool m_focusIsHere = false;
    int m_AMPMlastIndex = -1;
};
