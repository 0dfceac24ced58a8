/*
 * Asks systemd-logind over D-Bus whether the computer may sleep and to suspend it, and changes the
 * wake alarm by running a helper through pkexec. Reading the alarm needs no helper: wakeAlarm
 * reads the file directly, and the set and cancel calls use it to confirm what the helper
 * reported. checkPermission tries the same bus, file and helper beforehand without changing
 * anything. The calls block their thread while they wait, each wait bounded by the configured
 * timeout.
 */
#include "sleepwake/power/logind_power_backend.h"

#include "services/safe_files.h"
#include "sleepwake/power/wake_helper_place.h"

#include "wake_alarm_args.h"

#include <QAtomicInteger>
#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QLatin1String>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <utility>

namespace {

const char* const kService = "org.freedesktop.login1";
const char* const kPath = "/org/freedesktop/login1";
const char* const kInterface = "org.freedesktop.login1.Manager";

// pkexec's own exit codes: not authorised, or no way to ask.
constexpr int kPkexecNotAuthorised = 126;
constexpr int kPkexecNoAgent = 127;

QString connectionName()
{
    // Each object needs a name of its own: Qt hands back the existing connection for a name
    // already registered, so two objects sharing one would also lose it together when the first is
    // destroyed. Only uniqueness matters, so relaxed ordering is enough.
    static QAtomicInteger<int> next = 0;
    return QStringLiteral("glimwaver-power-%1").arg(next.fetchAndAddRelaxed(1));
}

void setWhy(QString* why, const QString& text)
{
    if (why != nullptr)
        *why = text;
}

} // namespace

LogindPowerBackend::LogindPowerBackend()
    : LogindPowerBackend(Config {})
{
}

LogindPowerBackend::LogindPowerBackend(Config config)
    : m_config(std::move(config))
    , m_connectionName(connectionName())
{
}

LogindPowerBackend::~LogindPowerBackend()
{
    // Qt keeps a named connection registered after the local copies in canSuspend and suspend are
    // gone; without this it would outlive the object.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QDBusConnection LogindPowerBackend::connection() const
{
    // A connection of our own, so a test can point it at a private bus and
    // the program's other users of the system bus are not involved.
    return m_config.busAddress.isEmpty()
        ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, m_connectionName)
        : QDBusConnection::connectToBus(m_config.busAddress, m_connectionName);
}

// Returns logind's answer word unjudged; an empty string means that no answer came, with the
// reason in why.
QString LogindPowerBackend::canSuspend(QString* why)
{
    QDBusConnection bus = connection();
    if (!bus.isConnected()) {
        setWhy(why, QStringLiteral("The system message bus is not available, so the computer cannot be asked to sleep."));
        return {};
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
        QLatin1String(kInterface), QStringLiteral("CanSuspend"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, m_config.timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        setWhy(why, QStringLiteral("systemd-logind did not answer whether the computer may sleep (%1).")
                        .arg(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()));
        return {};
    }
    return reply.arguments().constFirst().toString();
}

// Runs from the cheapest question to the dearest and stops at the first obstacle, so the reason
// returned names that one. The helper is started only once its path, pkexec and the alarm file
// have passed.
PowerBackend::Permission LogindPowerBackend::checkPermission()
{
    QString why;
    const QString answer = canSuspend(&why);
    if (answer.isEmpty())
        return { false, why };
    // suspend asks without interaction, so an answer that depends on a password counts as a
    // refusal here.
    if (answer == QLatin1String("challenge"))
        return { false,
            QStringLiteral("Putting this computer to sleep needs an administrator's password here, and no one "
                           "answers a password prompt at night.") };
    if (answer != QLatin1String("yes"))
        return { false, QStringLiteral("This computer cannot be put to sleep (systemd-logind answers \"%1\").").arg(answer) };
    if (m_config.helper.path.isEmpty())
        return { false, m_config.helper.why };
    if (!QFileInfo(m_config.helper.path).isExecutable())
        return { false, WakeHelperPlace::Missing(m_config.helper.path) };
    if (!QFileInfo(m_config.pkexec).isExecutable())
        return { false, QStringLiteral("pkexec is not installed (Debian package \"pkexec\").") };
    // 0 means that no alarm is set and passes; only -1, unreadable or not a number, is refused.
    if (wakeAlarm() < 0)
        return { false,
            QStringLiteral("This computer has no wake alarm that can be read (%1).").arg(m_config.alarmFile) };
    // show leaves the alarm as it is but goes through pkexec like set and cancel, so a missing
    // authorisation turns up now.
    const int status = runHelper({ QStringLiteral("show") }, &why);
    if (status == 0)
        return { true, {} };
    if (status == kPkexecNotAuthorised || status == kPkexecNoAgent)
        return { false, WakeHelperPlace::Refused(m_config.helper.path) };
    return { false, why.isEmpty() ? QStringLiteral("The wake-up helper failed (status %1).").arg(status) : why };
}

// Gives the helper's exit status, or -1 when there is none to report: no helper path, a failed
// start, a timeout or an abnormal end. Exit statuses are not negative, so the two cannot be
// confused.
int LogindPowerBackend::runHelper(const QStringList& arguments, QString* why)
{
    if (m_config.helper.path.isEmpty()) {
        setWhy(why, m_config.helper.why);
        return -1;
    }
    QProcess process;
    // With the null device as input, a read of standard input meets its end at once instead of
    // waiting for someone to type.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // No shell takes part: each list entry arrives as one argument, in the order pkexec's own
    // arguments, helper path, verb, EPOCH.
    process.start(m_config.pkexec, m_config.pkexecArguments + QStringList { m_config.helper.path } + arguments);
    if (!process.waitForStarted(m_config.timeoutMs)) {
        setWhy(why, QStringLiteral("The wake-up helper could not be started (%1).").arg(process.errorString()));
        return -1;
    }
    if (!process.waitForFinished(m_config.timeoutMs)) {
        process.kill();
        // kill only sends the signal; this second, equally bounded wait gives the process time to
        // end before the QProcess is destroyed.
        process.waitForFinished(m_config.timeoutMs);
        setWhy(why, QStringLiteral("The wake-up helper did not answer in time."));
        return -1;
    }
    // Must come before exitCode, whose value means nothing after a crash.
    if (process.exitStatus() != QProcess::NormalExit) {
        setWhy(why, QStringLiteral("The wake-up helper ended abnormally."));
        return -1;
    }
    const int status = process.exitCode();
    if (status != 0) {
        const QString error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        setWhy(why, error.isEmpty() ? QStringLiteral("The wake-up helper failed (status %1).").arg(status) : error);
    }
    return status;
}

bool LogindPowerBackend::setWakeAlarm(qint64 epoch, QString* why)
{
    if (runHelper({ QStringLiteral("set"), QString::number(epoch) }, why) != 0)
        return false;
    const qint64 inForce = wakeAlarm();
    // An unreadable alarm gives -1, which differs from the epoch too and so also counts as
    // failure.
    if (inForce != epoch) {
        setWhy(why, QStringLiteral("The wake alarm reads back as %1, not %2.").arg(inForce).arg(epoch));
        return false;
    }
    return true;
}

bool LogindPowerBackend::cancelWakeAlarm(qint64 epoch, QString* why)
{
    if (runHelper({ QStringLiteral("cancel"), QString::number(epoch) }, why) != 0)
        return false;
    const qint64 inForce = wakeAlarm();
    // Another program's alarm counts as success, since the helper leaves it alone and still exits
    // with 0. For epoch 1700000000, a reading of 0 or 1700003600 gives true, while 1700000000 or
    // -1 gives false.
    if (inForce == epoch || inForce < 0) {
        setWhy(why, QStringLiteral("The wake alarm is still set."));
        return false;
    }
    return true;
}

qint64 LogindPowerBackend::wakeAlarm()
{
    // A sysfs file says a size of 4096 whatever it holds: any size, its start read.
    const SafeFiles::ReadOutcome read
        = SafeFiles::ReadFileStart(m_config.alarmFile, 64, SafeFiles::kNoSizeLimit);
    if (!read.ok())
        return -1;
    const std::optional<std::int64_t> value = WakeAlarmArgs::parseAlarmText(read.contents.toStdString());
    // The parser accepts digits only, so a real value is never negative and -1 stays free to mark
    // failure.
    return value ? *value : -1;
}

bool LogindPowerBackend::suspend(QString* why)
{
    QDBusConnection bus = connection();
    if (!bus.isConnected()) {
        setWhy(why, QStringLiteral("The system message bus is not available."));
        return false;
    }
    // interactive false: a suspend that would need a password fails at once.
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
        QLatin1String(kInterface), QStringLiteral("Suspend"));
    call << false;
    const QDBusMessage reply = bus.call(call, QDBus::Block, m_config.timeoutMs);
    // A normal reply shows that logind accepted the request, not that the computer has already
    // slept and woken.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        setWhy(why, reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage());
        return false;
    }
    return true;
}
