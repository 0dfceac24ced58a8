/*
 * Sets the copy cursor again on every timer tick between Copy and Standard, so a cursor set by
 * other code meanwhile lasts about one interval at most.
 */
#include "controls/widgets/copy_cursor_timer.h"

#include "services/desktop/ui_services.h"
#include "services/system_info.h"

CopyCursorTimer::CopyCursorTimer(QObject* parent)
    : CopyCursorTimer(CursorSetter(), GlobalMethods::CPUspeedOK(), parent)
{
}

// An empty setter selects the default, which the other constructor relies on.
CopyCursorTimer::CopyCursorTimer(CursorSetter setter, bool fast, QObject* parent)
    : QObject(parent)
    , mSetter(setter ? std::move(setter) : CursorSetter(&GlobalMethods::SetCursor))
{
    mTimer.setInterval(fast ? 50 : 100);
    connect(&mTimer, &QTimer::timeout, this, &CopyCursorTimer::tick);
}

void CopyCursorTimer::tick()
{
    mSetter(1);
}

void CopyCursorTimer::Copy()
{
    if (mTimer.isActive())
        return;
    mSetter(1);
    mTimer.start();
}

void CopyCursorTimer::Standard()
{
    mTimer.stop();
    mSetter(0);
}
