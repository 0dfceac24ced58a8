/*
 * Turns key presses, clicks and wheel turns into edits of a two-character text, and paints that
 * text with the digit under edit marked. A key event is first reduced to a short string;
 * handleKey() then edits the text, moves digitPosition or raises a signal, and passes what is left
 * to the keyDown callback. Typing, arrows, clicks and painting share digitPosition. The text is
 * changed before a signal about it goes out, so a listener can read the new digits at once.
 */
#include "timectl/time_edit_field.h"

#include "services/appearance.h"
#include "services/globals.h"
#include "timectl/time_look.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The framework's key codes that the field handles itself.
constexpr char16_t kBackspace = 8;
constexpr char16_t kLeft = 28;
constexpr char16_t kRight = 29;
constexpr char16_t kUp = 30;
constexpr char16_t kDown = 31;
constexpr char16_t kForwardDelete = 127;

// A Qt key as the framework's one-character key string.
QString frameworkKey(const QKeyEvent& event)
{
    // Command, Option and Control combinations are menu shortcuts, never
    // entries into the field.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return event.text();
    switch (event.key()) {
    case Qt::Key_Backspace:
        return QString(QChar(kBackspace));
    case Qt::Key_Left:
        return QString(QChar(kLeft));
    case Qt::Key_Right:
        return QString(QChar(kRight));
    case Qt::Key_Up:
        return QString(QChar(kUp));
    case Qt::Key_Down:
        return QString(QChar(kDown));
    case Qt::Key_Delete:
        return QString(QChar(kForwardDelete));
    default:
        return event.text();
    }
}

// Where each of the two digits is drawn.
QRectF digitRect(const QWidget& w, const QFont& font, int which)
{
    // Both digits get the width of "0" and the pair is centred; painting and click testing rely on
    // this same geometry. In a field 20 wide with digits 8 wide, left is (20 - 16) / 2 = 2, so the
    // digits start at 2 and 10.
    const QFontMetricsF metrics(font);
    const double digitWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    const double left = (w.width() - 2 * digitWidth) / 2.0;
    return { left + which * digitWidth, 0, digitWidth, static_cast<double>(w.height()) };
}

} // namespace

TimeEditField::TimeEditField(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    QFont f = font();
    f.setPixelSize(TimeLook::kFieldTextSize);
    setFont(f);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void TimeEditField::setText(const QString& text)
{
    // An equal text costs no repaint. A change raises no signal either, so a container that writes
    // back a computed text does not set off another Update.
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void TimeEditField::reset()
{
    m_hasFocus = false;
}

// With "12" and position 0, typing 3 gives "32" and moves on to the second digit; typing 4 then
// gives "34" and raises moveField. Missing characters count as "0", so the result has two digits
// even from an empty text.
void TimeEditField::typeDigit(QChar digit)
{
    const QString first = m_text.isEmpty() ? QStringLiteral("0") : m_text.left(1);
    const QString last = m_text.size() < 2 ? QStringLiteral("0") : m_text.right(1);
    if (digitPosition == 0) {
        setText(QString(digit) + last);
        digitPosition = 1;
        Q_EMIT Update();
    } else {
        setText(first + digit);
        Q_EMIT moveField();
        Q_EMIT Update();
    }
    // setText() asks for no repaint when the typed digit equals the old one, yet the mark may have
    // moved to the second digit.
    update();
}

bool TimeEditField::handleKey(const QString& keyIn)
{
    if (keyIn.isEmpty())
        return keyDown ? keyDown(keyIn) : false;
    QChar key = keyIn.at(0);
    if (key.unicode() == kForwardDelete)
        key = QLatin1Char('0');
    if (key >= QLatin1Char('0') && key <= QLatin1Char('9') && keyIn.size() == 1) {
        if (digitPosition != 0 && digitPosition != 1)
            return false;
        typeDigit(key);
        return true;
    }
    switch (key.unicode()) {
    case kBackspace:
    case kLeft:
        // Stepping off the first digit leaves digitPosition at 0 and hands the move to the
        // container through prevField; Right does the same at 1 with nextField.
        if (--digitPosition < 0) {
            digitPosition = 0;
            Q_EMIT prevField();
        }
        update();
        return true;
    case kRight:
        if (++digitPosition > 1) {
            digitPosition = 1;
            Q_EMIT nextField();
        }
        update();
        return true;
    case kUp:
        Q_EMIT digitChange(+1);
        update();
        return true;
    case kDown:
        Q_EMIT digitChange(-1);
        update();
        return true;
    default:
        return keyDown ? keyDown(keyIn) : false;
    }
}

void TimeEditField::wheel(int verticalDelta)
{
    Q_EMIT digitChange(verticalDelta * Appearance::mouseWheelSign);
}

void TimeEditField::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(frameworkKey(*event)))
        event->accept();
    else
        event->ignore();
}

void TimeEditField::focusInEvent(QFocusEvent* event)
{
    // Set before GotFocus, so a listener that asks editing() gets true; focusOutEvent() likewise
    // clears it before LostFocus.
    m_hasFocus = true;
    Q_EMIT GotFocus();
    update();
    QWidget::focusInEvent(event);
}

void TimeEditField::focusOutEvent(QFocusEvent* event)
{
    m_hasFocus = false;
    update();
    Q_EMIT LostFocus();
    QWidget::focusOutEvent(event);
}

void TimeEditField::mousePressEvent(QMouseEvent* event)
{
    // The digit under the click: the left half of the pair is the first.
    const double middle = digitRect(*this, font(), 1).left();
    digitPosition = event->position().x() < middle ? 0 : 1;
    update();
    QWidget::mousePressEvent(event);
}

void TimeEditField::wheelEvent(QWheelEvent* event)
{
    // Qt counts a turn away from the user as positive, the framework the
    // opposite; one step per notch of 120, partial notches added up.
    m_wheelRest += event->angleDelta().y();
    // Deltas of 50, 50 and 50 add up to 150: one step is made and 30 is kept for the next event. A
    // single delta of 240 makes two steps.
    while (std::abs(m_wheelRest) >= 120) {
        const int notch = m_wheelRest > 0 ? 1 : -1;
        m_wheelRest -= notch * 120;
        wheel(-notch);
    }
    event->accept();
}

void TimeEditField::enterEvent(QEnterEvent* event)
{
    unsetCursor();
    // The setting is read at each entry, so a change to it shows the next time the pointer comes
    // in.
    if (Appearance::useTheFinger && isEnabled())
        setCursor(Qt::PointingHandCursor);
    QWidget::enterEvent(event);
}

void TimeEditField::leaveEvent(QEvent* event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}

void TimeEditField::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(rect(), TimeLook::fieldFill());
    g.setFont(font());
    const bool edit = m_hasFocus && (digitPosition == 0 || digitPosition == 1);
    for (int i = 0; i < 2 && i < m_text.size(); ++i) {
        const QRectF r = digitRect(*this, font(), i);
        const bool underEdit = edit && i == digitPosition;
        if (underEdit)
            g.fillRect(r.adjusted(0, 1, 0, -1), TimeLook::selection(palette()));
        g.setPen(underEdit ? TimeLook::editDigit() : TimeLook::digit());
        g.drawText(r, Qt::AlignCenter, m_text.mid(i, 1));
    }
}
