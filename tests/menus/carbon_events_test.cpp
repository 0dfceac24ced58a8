/*
 * Checks how CarbonEvents routes Qt events sent to one object to a separate handler. A test
 * installs a Recorder on a Target with AddAhandler, names types with AddEvent, sends events
 * through send() and compares what both sides counted. The order matters: AddEvent has no effect
 * until the handler is installed, and removal drops the types added before. The Recorder's answer
 * decides whether the target's own event() still runs.
 */
#include "platform/menus/carbon_events.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

namespace {

// Registered ids are unique in the process, so neither type can collide with an event Qt itself
// delivers to a Target.
const QEvent::Type kPing = QEvent::Type(QEvent::registerEventType());
const QEvent::Type kPong = QEvent::Type(QEvent::registerEventType());

class Recorder : public CarbonEventHandler {
public:
    bool HandleCarbonEvent(QObject* target, QEvent* event) override
    {
        ++calls;
        lastTarget = target;
        lastType = event->type();
        return answer;
    }
    int calls = 0;
    QObject* lastTarget = nullptr;
    QEvent::Type lastType = QEvent::None;
    // True consumes the event, false passes it on to the target; a test may change it between two
    // sends.
    bool answer = true;
};

// A target that counts the events its own handling sees.
class Target : public QObject {
public:
    bool event(QEvent* e) override
    {
        // Handling the ping here does not touch the accepted flag, so send() still answers false
        // when only the target saw it.
        if (e->type() == kPing) {
            ++ownHandling;
            return true;
        }
        return QObject::event(e);
    }
    int ownHandling = 0;
};

// Whether a handler took the event.
bool send(QObject* target, QEvent::Type type)
{
    QEvent event(type);
    // A QEvent starts out accepted, so the flag is cleared first; otherwise the answer would be
    // true with no handler at all.
    event.setAccepted(false);
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

TEST(CarbonEvents, RoutesOnlyTheAddedTypesAndTrueConsumesTheEvent)
{
    Target target;
    Recorder handler;
    CarbonEvents::AddAhandler(&handler, &target);
    EXPECT_FALSE(send(&target, kPing));
    EXPECT_EQ(handler.calls, 0) << "a new installation has no event types";

    CarbonEvents::AddEvent(&handler, kPing);
    EXPECT_TRUE(send(&target, kPing));
    send(&target, kPong);
    EXPECT_EQ(handler.calls, 1);
    EXPECT_EQ(handler.lastTarget, &target);
    // The 1 comes from the first ping, sent before kPing was added.
    EXPECT_EQ(target.ownHandling, 1) << "the consumed event never reached the target";

    handler.answer = false;
    EXPECT_FALSE(send(&target, kPing));
    EXPECT_EQ(handler.calls, 2);
    EXPECT_EQ(target.ownHandling, 2) << "false lets the target's own handling go on";
    CarbonEvents::RemoveAhandler(&handler);
}

TEST(CarbonEvents, ASecondInstallationKeepsTheFirstTarget)
{
    Target first;
    Target second;
    Recorder handler;
    CarbonEvents::AddAhandler(&handler, &first);
    CarbonEvents::AddAhandler(&handler, &second);
    CarbonEvents::AddEvent(&handler, kPing);
    EXPECT_EQ(CarbonEvents::TargetOf(&handler), &first);
    send(&second, kPing);
    EXPECT_EQ(handler.calls, 0);
    send(&first, kPing);
    EXPECT_EQ(handler.calls, 1);
    CarbonEvents::RemoveAhandler(&handler);
}

TEST(CarbonEvents, AfterRemovalNothingArrivesAndAddEventDoesNothing)
{
    Target target;
    Recorder handler;
    Recorder neverAdded;
    // This handler was not installed, so neither call may create an entry for it.
    CarbonEvents::AddEvent(&neverAdded, kPing);
    CarbonEvents::RemoveAhandler(&neverAdded);
    EXPECT_EQ(CarbonEvents::TargetOf(&neverAdded), nullptr);

    CarbonEvents::AddAhandler(&handler, &target);
    CarbonEvents::AddEvent(&handler, kPing);
    CarbonEvents::RemoveAhandler(&handler);
    CarbonEvents::AddEvent(&handler, kPing);
    send(&target, kPing);
    EXPECT_EQ(handler.calls, 0);
    EXPECT_EQ(target.ownHandling, 1);

    // Added again, it starts afresh with no event types.
    CarbonEvents::AddAhandler(&handler, &target);
    send(&target, kPing);
    EXPECT_EQ(handler.calls, 0);
    CarbonEvents::AddEvent(&handler, kPing);
    send(&target, kPing);
    EXPECT_EQ(handler.calls, 1);
}

TEST(CarbonEvents, NullsAndDeletedHandlersAreHarmless)
{
    Target target;
    CarbonEvents::AddAhandler(nullptr, &target);
    CarbonEvents::AddEvent(nullptr, kPing);
    CarbonEvents::RemoveAhandler(nullptr);
    {
        Recorder handler;
        CarbonEvents::AddAhandler(&handler, nullptr);
        EXPECT_EQ(CarbonEvents::TargetOf(&handler), nullptr);
        // The null target installed nothing, so this counts as a first installation; an earlier
        // entry would have kept its own target.
        CarbonEvents::AddAhandler(&handler, &target);
        CarbonEvents::AddEvent(&handler, kPing);
    }
    // The handler left the registry when it ended.
    EXPECT_FALSE(send(&target, kPing));
    EXPECT_EQ(target.ownHandling, 1);
}

TEST(CarbonEvents, TheApplicationTarget)
{
    Recorder handler;
    CarbonEvents::AddAhandler(&handler);
    CarbonEvents::AddEvent(&handler, kPong);
    // Without a target argument the handler sits on the application object.
    EXPECT_EQ(CarbonEvents::TargetOf(&handler), QCoreApplication::instance());
    send(QCoreApplication::instance(), kPong);
    EXPECT_EQ(handler.calls, 1);
    CarbonEvents::RemoveAhandler(&handler);
}

} // namespace
