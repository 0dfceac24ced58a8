/*
 * Lays out the repeat panel around one duration field and passes the field's signals on. A new
 * value is forwarded as updateTime first and, if the user made it, as intervalEntered after that,
 * while undo actions go to PanelParts::record.
 */
#include "timectl/repeat_time_control.h"

#include "controls/widgets/list_button.h"
#include "timectl/panel_parts.h"

#include <QGroupBox>

namespace {

// Left edges of the unit captions under the digit pairs.
constexpr int kRepeatUnitLefts[] = { 11, 35, 65, 94 };

} // namespace

RepeatTimeControl::RepeatTimeControl(QWidget* parent)
    : QWidget(parent)
{
    resize(190, 80);
    setMinimumSize(190, 80);
    auto* frame = new QGroupBox(this);
    frame->setGeometry(0, 0, 190, 80);
    frame->setToolTip(QStringLiteral("Repeat interval for this event (Reset to zero for no repeats)"));
    frame->setAccessibleName(QStringLiteral("Repeat Every:"));

    PanelParts::label(frame, QStringLiteral("Repeat Every:"), QRect(10, 5, 120, 20), 17);
    m_field = new UndoableTimeControl(false, frame);
    m_field->setGeometry(10, 30, 170, 22);
    m_field->setFieldName(QStringLiteral("Repeat Every"));
    PanelParts::unitLabels(frame, kRepeatUnitLefts, 55, 24, Qt::AlignCenter);

    m_field->setMyTimeMode(1);
    connect(m_field, &TimeControl::updateTime, this, &RepeatTimeControl::repeatControl_updateTime);
    connect(m_field, &UndoableTimeControl::Modified, this,
        [this](const UndoableActionPtr& a) { PanelParts::record(this, a, QStringLiteral("Repeat")); });

    m_field->aButton()->UseIcon(false);
    // timeIndex is set by hand so that the arrows step the hours even before the focus event
    // arrives and time_GotFocus sets it again.
    m_field->timeIndex = 1;
    m_field->time(1)->digitPosition = 1;
    m_field->time(1)->setFocus(Qt::OtherFocusReason);
}

void RepeatTimeControl::repeatControl_updateTime(double eventTime, double interval)
{
    // This runs inside the field's own updateTime emission, before SetEventTime goes on to
    // Save4Undo.
    Q_EMIT updateTime(eventTime, interval);
    // Only what the user entered is offered as the default; values loaded by
    // code or restored by undo are not.
    if (m_field->userChanged())
        Q_EMIT intervalEntered(interval);
}
