#pragma once

#include <QString>
#include <QtGlobal>

// What the computer's sleep and wake-up need of the system: whether this user
// may suspend the computer and set its wake alarm without a password, the
// wake alarm itself (set and verified by reading it back, cleared, read), and
// the suspend. The program's workers call it one call at a time from one
// worker thread; an implementation need not be safe for concurrent calls,
// but must not touch windows. Every call returns; none waits for the user.
class PowerBackend {
public:
    virtual ~PowerBackend() = default;

    struct Permission {
        bool allowed = false;
        QString why; // when not allowed: what is missing, in the user's words
    };
    // Asks without interaction: suspend is allowed ("yes", not "challenge")
    // and the wake alarm can be set.
    virtual Permission checkPermission() = 0;
    // Sets the wake alarm to epoch (seconds since 1970, UTC) and reads it
    // back: true only when the alarm in force is exactly epoch.
    virtual bool setWakeAlarm(qint64 epoch, QString* why) = 0;
    // Clears the wake alarm when it is still epoch (another program's alarm
    // stays): true when afterwards the alarm in force is not epoch.
    virtual bool cancelWakeAlarm(qint64 epoch, QString* why) = 0;
    // The alarm in force, 0 for none; -1 when it cannot be read.
    virtual qint64 wakeAlarm() = 0;
    // Asks the system to suspend now: true when the request was accepted.
    virtual bool suspend(QString* why) = 0;
};
