#pragma once

#include <QEvent>

class QObject;

// An object that receives events routed to it by the registry below. The
// answer says whether the event was handled: true consumes it, false lets the
// target's own handling go on (for example the window's own zoom).
class CarbonEventHandler {
public:
    CarbonEventHandler() = default;
    CarbonEventHandler(const CarbonEventHandler&) = delete;
    CarbonEventHandler& operator=(const CarbonEventHandler&) = delete;
    // Leaves the registry, so a handler deleted while installed is never called.
    virtual ~CarbonEventHandler();

    virtual bool HandleCarbonEvent(QObject* target, QEvent* event) = 0;
};

// The registry that routes events of chosen types on one target to a handler
// object. The name is the old platform's event manager's; here each installed
// handler is a Qt event filter on its target. The handler's answer is also left in the event's accepted flag,
// so that the sender of an event made not accepted learns whether a handler
// took it (sendEvent's own answer is true for any custom event a QObject
// receives). One handler object has at most one target: installing it again,
// on the same or another target, changes nothing. It starts with no event
// types; AddEvent adds them one by one. Main thread only.
namespace CarbonEvents {

// Installs the handler on target; nothing for a null handler or target, or
// when the handler is installed already.
void AddAhandler(CarbonEventHandler* handler, QObject* target);
// The application as the target (the application object must exist).
void AddAhandler(CarbonEventHandler* handler);
// Adds one event type to the handler's installation; nothing when the handler
// is not installed (never added, or removed).
void AddEvent(CarbonEventHandler* handler, QEvent::Type type);
// Forgets the handler and stops its routing; nothing when it is not installed.
void RemoveAhandler(CarbonEventHandler* handler);

// The handler's target, null when it is not installed or the target is gone.
QObject* TargetOf(const CarbonEventHandler* handler);

} // namespace CarbonEvents
