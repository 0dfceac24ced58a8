/*
 * Edits a duration or a clock time through four two-digit fields, a button and two step arrows,
 * with the value itself kept in the model m. A typed change runs from time_Update to updateEvent,
 * which reads the texts into the model; arrows, button and accessible numbers change the model
 * directly. These paths meet in SetEventTime, which applies the value, redraws the fields, emits
 * updateTime and then offers the value for undo. timeIndex names the field that the arrows act on,
 * and m_now holds the clock reading that one operation works with. onTimeInit must get the old
 * value before an edit changes it.
 */
#include "timectl/time_control.h"

#include "controls/widgets/list_button.h"
#include "services/appearance.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "timectl/time_accessibility.h"
#include "timectl/time_look.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QToolButton>

#include <algorithm>

namespace {

// The form, in creation order: place inside the 170 x 22 control.
constexpr QRect kRectangle(0, 0, 108, 22);
// index is the slot in m_colons, not the place from left to right: the slash is created first but
// is kept in slot 2.
struct Separator {
    int index;
    const char* text;
    QRect place;
};
constexpr Separator kSeparators[] = {
    { 2, "/", QRect(22, 0, 5, 20) },
    { 0, ":", QRect(50, 0, 5, 20) },
    { 1, ":", QRect(78, 0, 5, 20) },
};
constexpr QRect kFields[]
    = { QRect(2, 2, 20, 18), QRect(29, 2, 20, 18), QRect(57, 2, 20, 18), QRect(85, 2, 20, 18) };
constexpr QRect kArrows(111, 0, 15, 22);
constexpr QRect kButton(127, 2, 41, 18);

const char* const kFieldNames[] = { "Days", "Hours", "Minutes", "Seconds" };

// Where a clock time's number counts from: the local midnight that began today.
double todayStart(double now)
{
    return TimeValueModel::day(now) * 86400.0;
}

} // namespace

TimeControl::TimeControl(bool isClock, QWidget* parent)
    : QWidget(parent)
    , m(isClock)
{
    TimeAccessibility::install();
    setFocusPolicy(Qt::NoFocus);
    resize(170, 22);
    setMinimumSize(170, 22);

    QFont labelFont = font();
    labelFont.setPixelSize(TimeLook::kFieldTextSize);
    for (const Separator& s : kSeparators) {
        auto* colon = new QLabel(QString::fromLatin1(s.text), this);
        colon->setGeometry(s.place);
        colon->setFont(labelFont);
        colon->setAlignment(Qt::AlignCenter);
        colon->setTextInteractionFlags(Qt::NoTextInteraction);
        colon->setContentsMargins(0, 0, 0, 0);
        QPalette p = colon->palette();
        p.setColor(QPalette::WindowText, TimeLook::digit());
        colon->setPalette(p);
        colon->setAccessibleName(QString()); // punctuation, read as part of the value
        m_colons.at(static_cast<size_t>(s.index)) = colon;
    }
    for (int i = 0; i < 4; ++i) {
        auto* field = new TimeEditField(this);
        field->setGeometry(kFields[i]);
        field->unit = QString::fromLatin1(kFieldNames[i]);
        connect(field, &TimeEditField::Update, this, [this] { time_Update(); });
        connect(field, &TimeEditField::GotFocus, this, [this, i] { time_GotFocus(i); });
        connect(field, &TimeEditField::LostFocus, this, [this] { time_LostFocus(); });
        connect(field, &TimeEditField::nextField, this, [this, i] { time_nextField(i); });
        connect(field, &TimeEditField::prevField, this, [this, i] { time_prevField(i); });
        connect(field, &TimeEditField::digitChange, this, [this](int step) { timeUp(step); });
        connect(field, &TimeEditField::moveField, this, [this, i] { time_moveField(i); });
        // A callback and not a signal, because time_KeyDown returns whether it took the key.
        field->keyDown = [this](const QString& key) { return time_KeyDown(key); };
        m_fields.at(static_cast<size_t>(i)) = field;
    }
    for (int i = 0; i < 3; ++i)
        setTabOrder(time(i), time(i + 1));

    m_aButton = new ListButton(this);
    m_aButton->setGeometry(kButton);
    // Tab reaches it after the fields; a click leaves the focus in the field.
    m_aButton->setFocusPolicy(Qt::TabFocus);
    m_aButton->Bold = false;
    if (m.IsClock) {
        m_aButton->HasMenu = true;
        m_aButton->DeleteAllRows();
        m_aButton->AddRow(QStringLiteral("AM"));
        m_aButton->AddRow(QStringLiteral("PM"));
        m_aButton->setCaption(QStringLiteral("AM"));
        m_aButton->SetValue(TimeValueModel::kAM);
        m_aButton->TextLabelFontSize = 12;
        m_aButton->setToolTip(QStringLiteral("Select AM or PM"));
    } else {
        m_aButton->DeleteAllRows();
        m_aButton->setCaption(QStringLiteral("Reset"));
        m_aButton->HasMenu = false;
        m_aButton->TextLabelFontSize = 11;
        m_aButton->setToolTip(QStringLiteral("Reset the digits to zeros"));
    }
    connect(m_aButton, &ListButton::Action, this, [this] { aButton_Action(); });

    const QString arrowsTip = QStringLiteral("Increment or decrement the highlighted digit");
    const auto makeArrow = [&](Qt::ArrowType type, int top, int step) {
        auto* arrow = new QToolButton(this);
        arrow->setArrowType(type);
        arrow->setGeometry(kArrows.x(), kArrows.y() + top, kArrows.width(), kArrows.height() / 2);
        // Without focus of their own the arrows leave it in the digit field, whose highlighted
        // digit they step.
        arrow->setFocusPolicy(Qt::NoFocus);
        // Holding an arrow down repeats clicked, and each repeat is a full step through timeUp.
        arrow->setAutoRepeat(true);
        arrow->setAutoRaise(true);
        arrow->setToolTip(arrowsTip);
        connect(arrow, &QToolButton::clicked, this, [this, step] { timeUp(step); });
        arrow->installEventFilter(this);
        return arrow;
    };
    m_up = makeArrow(Qt::UpArrow, 0, +1);
    m_down = makeArrow(Qt::DownArrow, kArrows.height() / 2, -1);
    // Must come after the button and both arrows are made, since it names them through their
    // pointers.
    nameParts();

    // Opening: limits from 0 to 31 days, the minutes under edit.
    m_now = wallClockNow();
    timeIndex = 2;
    m.minSeconds = 0;
    m.maxSeconds = TimeValueModel::kMaxSeconds;
    // No half of the day has been shown yet; DisplayEventTime stores the first one.
    m_AMPMlastIndex = -1;
}

TimeValueModel::Texts TimeControl::fieldTexts() const
{
    return { time(0)->text(), time(1)->text(), time(2)->text(), time(3)->text() };
}

void TimeControl::showTexts(const TimeValueModel::Texts& texts)
{
    // setText leaves an unchanged field alone, so a periodic refresh of the
    // same value repaints nothing.
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        // The comparison has to come before setText, which would make both sides equal. Once one
        // field differs the rest are no longer compared, but they are still set.
        changed = changed || time(i)->text() != texts.at(static_cast<size_t>(i));
        time(i)->setText(texts.at(static_cast<size_t>(i)));
    }
    update();
    // Readers are told only of a real change of digits, and only after all four fields are set, so
    // they don't meet a half-updated time.
    if (changed && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, accessibleNumber());
        QAccessible::updateAccessibility(&event);
    }
}

void TimeControl::setFieldName(const QString& name)
{
    setAccessibleName(name);
    nameParts();
}

void TimeControl::nameParts()
{
    const QString owner = accessibleName();
    // With the owner "Repeat Every" the hours field becomes "Repeat Every: Hours"; without an
    // owner it is just "Hours".
    const auto named = [&owner](const QString& part) {
        return owner.isEmpty() ? part : owner + QStringLiteral(": ") + part;
    };
    for (TimeEditField* field : m_fields)
        field->setAccessibleName(named(field->unit));
    m_aButton->setAccessibleName(named(m.IsClock ? QStringLiteral("AM or PM") : QStringLiteral("Reset")));
    m_up->setAccessibleName(named(QStringLiteral("Step up")));
    m_down->setAccessibleName(named(QStringLiteral("Step down")));
}

void TimeControl::focusField(int i)
{
    time(std::clamp(i, 0, 3))->setFocus(Qt::OtherFocusReason);
}

// ---- Value

void TimeControl::UpdateEventLength()
{
    ErrorReporter::Guarded([&] {
        m.readLength(fieldTexts());
        setEventTime();
    });
}

void TimeControl::UpdateEventTime()
{
    ErrorReporter::Guarded([&] {
        // The half of the day is not in the texts, so it is taken from the button before readClock
        // runs. Any button value other than PM counts as AM.
        m.amPm = m_aButton->MenuValue() == TimeValueModel::kPM ? TimeValueModel::kPM : TimeValueModel::kAM;
        m_now = wallClockNow();
        m.readClock(fieldTexts(), m_now);
        // Puts the model's half of the day back on the button, so that both agree before the value
        // is applied.
        m_aButton->SetValue(m.amPm);
        setEventTime();
    });
}

void TimeControl::updateEvent()
{
    if (m.IsClock)
        UpdateEventTime();
    else
        UpdateEventLength();
}

// The one place where a changed value takes effect. The order matters: the model is applied before
// anything is shown, and listeners hear updateTime before the undo value is taken. Callers pass
// the clock reading they already used, so that one edit is not worked out from two different
// moments.
void TimeControl::SetEventTime(double now)
{
    ErrorReporter::Guarded([&] {
        const int a = std::clamp(timeIndex, 0, 3);
        // Kept and put back below, so that redrawing the fields or a listener's answer doesn't
        // move the highlighted digit during an edit.
        const int p = time(a)->digitPosition;
        const bool on = m.apply(now);
        Q_EMIT timerStatus(on);
        if (m.IsClock)
            DisplayEventTime(now);
        else
            DisplayEventLength();
        Q_EMIT updateTime(m.totalSeconds, m.secondsLeft);
        time(a)->digitPosition = p;
        Save4Undo();
    });
}

void TimeControl::setEventTime()
{
    m_now = wallClockNow();
    SetEventTime(m_now);
}

void TimeControl::DisplayEventTime(double now)
{
    ErrorReporter::Guarded([&] {
        const TimeValueModel::Texts texts = m.displayTexts(now);
        m_aButton->SetValue(m.amPm);
        showTexts(texts);
        // Remembers the half now on show; aButton_Action hands it to the model beside the new
        // choice, so that the two can be compared.
        m_AMPMlastIndex = m_aButton->MenuValue();
    });
}

void TimeControl::DisplayEventTime()
{
    m_now = wallClockNow();
    DisplayEventTime(m_now);
}

void TimeControl::DisplayEventLength()
{
    ErrorReporter::Guarded([&] { showTexts(m.displayTexts(m_now)); });
}

void TimeControl::timeUp(int step)
{
    ErrorReporter::Guarded([&] {
        const int a = std::clamp(timeIndex, 0, 3);
        // Read before the focus moves, so that focus handling cannot change which digit is
        // stepped.
        const int p = time(a)->digitPosition;
        Q_EMIT setMode();
        timeIndex = a;
        // Focus comes before the step: if the field gains it now, time_GotFocus passes the value
        // to onTimeInit while it is still the old one.
        focusField(a);
        m.step(a, p, step);
        setEventTime();
    });
}

void TimeControl::Save4Undo()
{
    // An empty result means that there is nothing to record, and onSaveTime is not called.
    if (const std::optional<double> value = m.takeUndoValue())
        onSaveTime(*value);
}

// ---- The fields, the button and the keys

void TimeControl::time_Update()
{
    // Set before the update, because listeners to updateTime may ask during the emission whether
    // the user made the change.
    m.userChanged = true;
    updateEvent();
}

void TimeControl::time_GotFocus(int i)
{
    timeIndex = i;
    // The value as it stands before typing starts in this field.
    onTimeInit(m.value());
    Q_EMIT setMode();
    m_focusIsHere = true;
    update();
}

void TimeControl::time_LostFocus()
{
    m_focusIsHere = false;
    update();
}

// Goes round from the seconds to the days and lands on the left digit, position 0.
void TimeControl::time_nextField(int i)
{
    const int j = i + 1 > 3 ? 0 : i + 1;
    time(j)->digitPosition = 0;
    focusField(j);
}

// The mirror of time_nextField: it goes round from the days to the seconds and lands on the right
// digit, position 1, so moving left continues digit by digit.
void TimeControl::time_prevField(int i)
{
    const int j = i - 1 < 0 ? 3 : i - 1;
    time(j)->digitPosition = 1;
    focusField(j);
}

// Moves on after a typed digit. Unlike time_nextField it does not go round, so further typing
// cannot run over into the days.
void TimeControl::time_moveField(int i)
{
    // Typing runs left to right and stops on the last digit of the seconds.
    if (i >= 3) {
        time(3)->digitPosition = 1;
        return;
    }
    time(i + 1)->digitPosition = 0;
    focusField(i + 1);
}

// Upper and lower case are alike. A, P and R count as handled in both kinds of control, even where
// they do nothing, such as R on a clock.
bool TimeControl::time_KeyDown(const QString& key)
{
    const QString k = key.toUpper();
    if (k == QLatin1String("A")) {
        if (m.IsClock)
            m_aButton->setMenuValue(TimeValueModel::kAM);
        return true;
    }
    if (k == QLatin1String("P")) {
        if (m.IsClock)
            m_aButton->setMenuValue(TimeValueModel::kPM);
        return true;
    }
    if (k == QLatin1String("R")) {
        if (!m.IsClock)
            m_aButton->setMenuValue(-1);
        return true;
    }
    return false;
}

void TimeControl::aButton_Action()
{
    ErrorReporter::Guarded([&] {
        m_now = wallClockNow();
        // The choice and the following SetEventTime share one m_now, so the chosen time is applied
        // against the same moment it was worked out from.
        m.choose(m_aButton->MenuValue(), m_AMPMlastIndex, m_now);
        SetEventTime(m_now);
        focusField(timeIndex);
        Q_EMIT setMode();
    });
}

// ---- Accessibility

QString TimeControl::accessibleValue() const
{
    const TimeValueModel::Texts t = fieldTexts();
    // The fields 01, 01, 30, 00 read "01 days 01:30:00". Both forms built here can be read back by
    // setAccessibleValue, so a change to the wording must be made in its patterns too.
    if (!m.IsClock)
        return QStringLiteral("%1 days %2:%3:%4").arg(t[0], t[1], t[2], t[3]);
    // The hour goes through fieldNumber to lose its leading zero: 00, 09, 00, 00 with PM gives
    // "9:00:00 PM".
    QString value = QStringLiteral("%1:%2:%3 %4")
                        .arg(TimeValueModel::fieldNumber(t[1]))
                        .arg(t[2], t[3], m_aButton->Caption());
    const int days = TimeValueModel::fieldNumber(t[0]);
    if (days == 1)
        value += QStringLiteral(", 1 day from today");
    else if (days > 1)
        value += QStringLiteral(", %1 days from today").arg(days);
    return value;
}

QString TimeControl::accessibleTimeWords() const
{
    if (m.IsClock)
        return accessibleValue();
    static const char* const units[] = { "day", "hour", "minute", "second" };
    const TimeValueModel::Texts t = fieldTexts();
    QStringList parts;
    for (int i = 0; i < 4; ++i) {
        const int n = TimeValueModel::fieldNumber(t.at(static_cast<size_t>(i)));
        // Units at zero are left out, so 01, 00, 30, 00 gives "1 day 30 minutes".
        if (n != 0)
            parts << QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(units[i]), QLatin1String(n == 1 ? "" : "s"));
    }
    return parts.isEmpty() ? QStringLiteral("0 seconds") : parts.join(QLatin1Char(' '));
}

// Takes a text in the form that accessibleValue gives, or a shorter one, and returns false with
// nothing changed if it doesn't match. Days may be missing, and on a clock also the seconds and
// the half of the day. "9:00 PM" therefore becomes 00, 09, 00, 00 with PM, as a group that is not
// there converts to 0.
bool TimeControl::setAccessibleValue(const QString& text)
{
    static const QRegularExpression duration(
        QStringLiteral(R"(^\s*(?:(\d{1,2})\s*(?:days?|/)\s*)?(\d{1,2}):(\d{1,2}):(\d{1,2})\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression clock(
        QStringLiteral(R"(^\s*(?:(\d{1,2})\s*(?:days?|/)\s*)?(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*(AM|PM)?)"
                       R"(\s*(?:,\s*(\d{1,2})\s+days?\s+from\s+today)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = (m.IsClock ? clock : duration).match(text);
    if (!match.hasMatch())
        return false;
    QString days = match.captured(1);
    // The days after the time win over days in front of it: "9:00:00 PM, 2 days from today" sets
    // 02.
    if (m.IsClock && !match.captured(6).isEmpty())
        days = match.captured(6);
    const TimeValueModel::Texts texts { twoDigitText(days.toInt()), twoDigitText(match.captured(2).toInt()),
        twoDigitText(match.captured(3).toInt()), twoDigitText(match.captured(4).toInt()) };
    // One edit from the value shown now, as if the user had typed it.
    onTimeInit(m.value());
    showTexts(texts);
    // The button has to be set before updateEvent, which reads the half of the day from it. If the
    // text names none, the half now shown stays.
    if (m.IsClock && !match.captured(5).isEmpty())
        m_aButton->SetValue(
            match.captured(5).toUpper() == QLatin1String("PM") ? TimeValueModel::kPM : TimeValueModel::kAM);
    m.userChanged = true;
    updateEvent();
    return true;
}

// A clock time counts seconds from today's midnight: 9 PM today is 75600, and 9 AM tomorrow is
// 86400 + 32400 = 118800, so the number can pass one day.
double TimeControl::accessibleNumber() const
{
    return m.IsClock ? m.totalSeconds - todayStart(wallClockNow()) : m.secondsLeft;
}

// The clock's limits are counted from now, so they move on with the time. At 10:00 with minSeconds
// 0 the minimum is 36000.
double TimeControl::accessibleMinimum() const
{
    double limit = m.minSeconds;
    if (m.IsClock) {
        const double now = wallClockNow();
        limit = now + m.minSeconds - todayStart(now);
    }
    // A value already below the limit lowers the minimum, so the number reported always lies
    // inside the reported range.
    return std::min(limit, accessibleNumber());
}

double TimeControl::accessibleMaximum() const
{
    // With the 31 days set at the start, a duration ends at 2678400, and a clock at 10:00 ends at
    // 36000 + 2678400 = 2714400.
    double limit = m.maxSeconds;
    if (m.IsClock) {
        const double now = wallClockNow();
        limit = now + m.maxSeconds - todayStart(now);
    }
    return std::max(limit, accessibleNumber());
}

// Writes the model directly and calls SetEventTime, not updateEvent, because the fields still show
// the old digits and reading them would undo the new number.
void TimeControl::setAccessibleNumber(double number)
{
    onTimeInit(m.value());
    m_now = wallClockNow();
    if (m.IsClock)
        m.totalSeconds = todayStart(m_now) + number;
    else
        m.secondsLeft = number;
    m.userChanged = true;
    SetEventTime(m_now);
}

// ---- Drawing

bool TimeControl::eventFilter(QObject* watched, QEvent* event)
{
    // The pointing finger over the step arrows, when the user wants it.
    if (watched == m_up || watched == m_down) {
        auto* arrow = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Enter && Appearance::useTheFinger && arrow->isEnabled())
            arrow->setCursor(Qt::PointingHandCursor);
        else if (event->type() == QEvent::Leave)
            arrow->setCursor(Qt::ArrowCursor);
    }
    // The event is only watched, not taken, so the arrow still handles it.
    return QWidget::eventFilter(watched, event);
}

void TimeControl::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setBrush(TimeLook::fieldFill());
    if (m_focusIsHere)
        g.setPen(QPen(TimeLook::border(), 1));
    else
        g.setPen(Qt::NoPen);
    // Only the 108 pixels behind the digits are filled, not the arrows or the button. Moving the
    // edges in by half a pixel centres the one-pixel pen on whole pixels, which keeps the border
    // sharp with antialiasing on.
    g.drawRoundedRect(QRectF(kRectangle).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}
