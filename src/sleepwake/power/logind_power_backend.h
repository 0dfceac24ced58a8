#pragma once

#include "sleepwake/power/power_backend.h"
#include "sleepwake/power/wake_helper_place.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>

// The power backend of a Linux desktop: suspend through systemd-logind on
// the system D-Bus (org.freedesktop.login1.Manager CanSuspend and Suspend),
// the wake alarm through our helper glimwaver-wakealarm run by pkexec with
// an argument vector (never a shell), verified by reading the real-time
// clock's alarm file, which any user may read. Each call blocks its thread
// for at most timeoutMs. Any thread; one call at a time.
class LogindPowerBackend : public PowerBackend {
public:
    struct Config {
        // Empty: the system bus (DBUS_SYSTEM_BUS_ADDRESS, else the standard
        // socket); otherwise that bus's address.
        QString busAddress;
        QString pkexec = QStringLiteral("/usr/bin/pkexec");
        // Before the helper's path: pkexec never asks on the terminal.
        QStringList pkexecArguments { QStringLiteral("--disable-internal-agent") };
        // The helper run through pkexec: the installed one that only root can
        // change, by the path its polkit action names; none (its path empty,
        // why saying so) when there is none.
        WakeHelperPlace::Found helper = WakeHelperPlace::Find();
        QString alarmFile = QStringLiteral("/sys/class/rtc/rtc0/wakealarm");
        int timeoutMs = 30000;
    };

    LogindPowerBackend();
    explicit LogindPowerBackend(Config config);
    ~LogindPowerBackend() override;

    Permission checkPermission() override;
    bool setWakeAlarm(qint64 epoch, QString* why) override;
    bool cancelWakeAlarm(qint64 epoch, QString* why) override;
    qint64 wakeAlarm() override;
    bool suspend(QString* why) override;

    const Config& config() const { return m_config; }

private:
    // Runs the helper through pkexec; its exit status (0 done), or -1 when it
    // could not start or did not end in time (why says which).
    int runHelper(const QStringList& arguments, QString* why);
    // logind's answer to CanSuspend, or empty with why set.
    QString canSuspend(QString* why);
    QDBusConnection connection() const;

    Config m_config;
    QString m_connectionName;
};
