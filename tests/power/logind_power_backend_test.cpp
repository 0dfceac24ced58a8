/*
 * Runs the logind backend against real processes: a private dbus-daemon, a mocked logind and a
 * shell script as helper. The fixture starts the bus and writes the helper; a test then starts
 * logind with the CanSuspend answer it wants and builds a backend pointing at all three. The order
 * matters, since the mock and the backend need the bus address, and the helper script contains the
 * alarm file's path. The fixture's tests are skipped where the tools are not installed.
 */
#include "sleepwake/power/logind_power_backend.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

const char* const kPython = "/usr/bin/python3";
const char* const kDbusDaemon = "/usr/bin/dbus-daemon";

// A Python that does not start, a failed import and a probe that takes over 30 s all count as not
// present, so the tests are skipped instead of failing.
bool dbusmockPresent()
{
    if (!QFileInfo::exists(QLatin1String(kDbusDaemon)))
        return false;
    QProcess probe;
    probe.start(QLatin1String(kPython), { QStringLiteral("-c"), QStringLiteral("import dbusmock") });
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

void writeScript(const QString& path, const QString& body)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body).toUtf8());
    f.close();
    // The script is run as a program, so its owner needs the execute permission.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A private message bus standing in for the system bus, with
// python3-dbusmock's logind on it; a stand-in helper (a script writing a
// file in place of the clock's alarm) run through /usr/bin/env in place of
// pkexec. Nothing here needs root or the machine's own system bus.
class LogindPowerBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // After a skip googletest still calls TearDown, which therefore has to cope with processes
        // that were never started.
        if (!dbusmockPresent())
            GTEST_SKIP() << "python3-dbusmock or dbus-daemon is not installed";
        ASSERT_TRUE(dir.isValid());
        alarmFile = dir.filePath(QStringLiteral("wakealarm"));
        // Created empty, so that the helper's show has a file to print before an alarm is set.
        QFile alarm(alarmFile);
        ASSERT_TRUE(alarm.open(QIODevice::WriteOnly));
        alarm.close();
        helper = dir.filePath(QStringLiteral("helper"));
        writeHelper(QStringLiteral("echo \"$2\" > '%1'").arg(alarmFile));
        bus.setProgram(QLatin1String(kDbusDaemon));
        // The session configuration lets an ordinary process own logind's name. Without forking,
        // the daemon stays the child that TearDown ends, and it prints its address to standard
        // output.
        bus.setArguments({ QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        bus.start();
        ASSERT_TRUE(bus.waitForStarted(30000));
        QDeadlineTimer limit(30000);
        // A started daemon may not have printed its address yet. Waiting for a whole line keeps a
        // cut-off address from being read.
        while (!bus.canReadLine() && !limit.hasExpired())
            bus.waitForReadyRead(1000);
        address = QString::fromUtf8(bus.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override
    {
        // The mock is stopped first, while the bus it is connected to still runs.
        for (QProcess* p : { &mock, &bus }) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(30000)) {
                    p->kill();
                    p->waitForFinished(30000);
                }
            }
        }
        // Qt keeps connections by name for the whole process. Without this the next test would be
        // handed the connection to this test's bus, which is gone.
        QDBusConnection::disconnectFromBus(QStringLiteral("probe"));
    }
    // logind answering CanSuspend with canSuspend; its calls logged.
    void startLogind(const QString& canSuspend)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The mock's --system option connects to the address in this variable, which keeps it off
        // the machine's own bus.
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        mock.setProcessEnvironment(env);
        mock.start(QLatin1String(kPython),
            { QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"), QStringLiteral("--template"),
                QStringLiteral("logind"), QStringLiteral("-p"),
                QStringLiteral("{\"CanSuspend\": \"%1\"}").arg(canSuspend), QStringLiteral("-l"),
                dir.filePath(QStringLiteral("logind.log")) });
        ASSERT_TRUE(mock.waitForStarted(30000));
        QDBusConnection probe = QDBusConnection::connectToBus(address, QStringLiteral("probe"));
        ASSERT_TRUE(probe.isConnected());
        QDeadlineTimer limit(60000);
        // A running process is not yet a registered service: a backend that asked before the name
        // was taken would find no logind.
        while (!probe.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")) && !limit.hasExpired())
            QThread::msleep(50);
        ASSERT_TRUE(probe.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")));
    }
    // The helper's answer to set; show and cancel as the real one does them.
    void writeHelper(const QString& set)
    {
        // For "set 1900000000", $1 is the word and $2 the number. Cancel writes 0 if the file
        // holds the given number, and ends with success either way. Both texts are filled in at
        // one pass, so a percent sign inside the set command is not replaced again.
        writeScript(helper,
            QStringLiteral("case \"$1\" in\n"
                           "show) cat '%1' ;;\n"
                           "set) %2 ;;\n"
                           "cancel) [ \"$(cat '%1')\" = \"$2\" ] && echo 0 > '%1' ; true ;;\n"
                           "*) exit 1 ;;\n"
                           "esac\n")
                .arg(alarmFile, set));
    }
    std::unique_ptr<LogindPowerBackend> backend(const QString& pkexec = QStringLiteral("/usr/bin/env"))
    {
        LogindPowerBackend::Config c;
        c.busAddress = address;
        c.pkexec = pkexec;
        // Left empty because env would take pkexec's options as its own.
        c.pkexecArguments = {};
        c.helper = { helper, {} };
        c.alarmFile = alarmFile;
        return std::make_unique<LogindPowerBackend>(c);
    }
    QString logindLog()
    {
        QFile f(dir.filePath(QStringLiteral("logind.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Declared first and so destroyed last: the directory is removed after the process objects
    // that use files in it.
    QTemporaryDir dir;
    QProcess bus;
    QProcess mock;
    QString address;
    QString alarmFile;
    QString helper;
};

TEST_F(LogindPowerBackendTest, AllowedSessionSetsVerifiesClearsAndSuspends)
{
    startLogind(QStringLiteral("yes"));
    auto power = backend();
    const PowerBackend::Permission p = power->checkPermission();
    EXPECT_TRUE(p.allowed) << qPrintable(p.why);
    QString why;
    EXPECT_TRUE(power->setWakeAlarm(1'900'000'000, &why)) << qPrintable(why);
    EXPECT_EQ(power->wakeAlarm(), 1'900'000'000);
    // Another program's alarm stays; ours goes.
    EXPECT_FALSE(power->cancelWakeAlarm(1'900'000'001, &why) && power->wakeAlarm() == 0);
    // The cancel above asked for 1'900'000'001, which differs from the number in the file, so the
    // script left it alone. This one matches and the file becomes 0.
    EXPECT_TRUE(power->cancelWakeAlarm(1'900'000'000, &why)) << qPrintable(why);
    EXPECT_EQ(power->wakeAlarm(), 0);
    EXPECT_TRUE(power->suspend(&why)) << qPrintable(why);
    // False is the interactive argument of logind's Suspend, so no password prompt is requested.
    EXPECT_TRUE(logindLog().contains(QStringLiteral("Suspend False"))) << qPrintable(logindLog());
}

TEST_F(LogindPowerBackendTest, AnAlarmThatDoesNotReadBackIsAFailure)
{
    startLogind(QStringLiteral("yes"));
    // This helper ends with success but stores 5 whatever it is given, so its exit status alone
    // would pass for a set alarm. Reading back finds 5 instead of 1'900'000'000.
    writeHelper(QStringLiteral("echo 5 > '%1'").arg(alarmFile));
    QString why;
    EXPECT_FALSE(backend()->setWakeAlarm(1'900'000'000, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("reads back"))) << qPrintable(why);
}

TEST_F(LogindPowerBackendTest, RefusalsSayWhatIsMissing)
{
    // With "challenge" logind says that suspending needs authentication first, which has to count
    // as a refusal.
    startLogind(QStringLiteral("challenge"));
    PowerBackend::Permission p = backend()->checkPermission();
    EXPECT_FALSE(p.allowed);
    EXPECT_TRUE(p.why.contains(QStringLiteral("password"))) << qPrintable(p.why);
}

TEST_F(LogindPowerBackendTest, AHelperThatIsMissingOrNotAuthorisedIsRefusedWithoutWaiting)
{
    startLogind(QStringLiteral("yes"));
    const QString notAuthorised = dir.filePath(QStringLiteral("pkexec"));
    // Takes the place of pkexec and never runs the helper; 126 is a status pkexec itself uses when
    // it has not run the program.
    writeScript(notAuthorised, QStringLiteral("exit 126\n"));
    PowerBackend::Permission p = backend(notAuthorised)->checkPermission();
    EXPECT_FALSE(p.allowed);
    // It says where polkit looks for the action and which helper it must name.
    EXPECT_TRUE(p.why.contains(QStringLiteral("/usr/share/polkit-1/actions"))) << qPrintable(p.why);
    EXPECT_TRUE(p.why.contains(helper)) << qPrintable(p.why);
    // Now env is back in place of pkexec and the helper file is gone, so the reason has to change.
    QFile::remove(helper);
    p = backend()->checkPermission();
    EXPECT_FALSE(p.allowed);
    EXPECT_TRUE(p.why.contains(QStringLiteral("not installed"))) << qPrintable(p.why);
}

TEST(LogindPowerBackendWithoutBus, NoBusMeansNoPermissionAndNoSuspend)
{
    // Uses no fixture, so it also runs where the mock is not installed. Nothing listens at this
    // path and the connection fails.
    LogindPowerBackend::Config c;
    c.busAddress = QStringLiteral("unix:path=/nonexistent/glimwaver-test-bus");
    LogindPowerBackend power(c);
    EXPECT_FALSE(power.checkPermission().allowed);
    QString why;
    EXPECT_FALSE(power.suspend(&why));
    EXPECT_FALSE(why.isEmpty());
}

} // namespace
