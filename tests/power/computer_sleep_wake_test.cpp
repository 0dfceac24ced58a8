/*
 * Checks how the computer is put to sleep and woken: an alarm is set ahead of the wake event and
 * read back, the computer is suspended, and the alarm is cleared after waking. Requests go from
 * the module's worker thread to a scripted backend. A test asks for something, calls settle() to
 * run its event loop until the worker is idle, and then compares recorded calls, messages and
 * settings. The option, fade time, wake event, clock source and quitting flag are program-wide, so
 * the fixture prepares what it needs before building the module and resets the option, clock and
 * flag afterwards.
 */
#include "fake_power_backend.h"

#include "services/clock.h"
#include "services/quitting.h"
#include "sleepwake/power/computer_sleep_wake.h"
#include "sleepwake/sleep_wake.h"
#include "state/kept_settings.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Nine hours apart, across midnight, so the wake event falls on the following date.
const QDateTime kStart(QDate(2026, 12, 15), QTime(22, 0, 0));
const QDateTime kWake(QDate(2026, 12, 16), QTime(7, 0, 0));

// The module on the fake backend, a clock the test moves and every message,
// notice and restart recorded.
class ComputerSleepWakeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads the member at each call, so a test moves time by assigning to now. It
        // captures the fixture, which is why TearDown has to remove it.
        now = kStart;
        Clock::setSource([this] { return now; });
        ComputerSleepSettings::allowSleepWake = true;
        sleepWake::TotalFadeTime = 60;
        sleepWake::myWakeTimer.EventTime = kWake;
        start();
    }
    // A new module, as at the program's start.
    void start()
    {
        // The assignment destroys the module held before, so the hooks and the connection below
        // have to be made again for the new one.
        computer = std::make_unique<ComputerSleepWake>(backend);
        computer->setRetryDelay(0);
        ComputerSleepWake::Hooks hooks;
        hooks.showMessage = [this](const QString& m) { shown << m; };
        hooks.logMessage = [this](const QString& m) { logged << m; };
        hooks.notice = [this](int code) { notices.push_back(code); };
        hooks.restartTimers = [this] { ++restarts; };
        computer->setHooks(hooks);
        QObject::connect(computer.get(), &ComputerSleepWake::optionChanged, [this](bool on) { options.push_back(on); });
    }
    void TearDown() override
    {
        // The module goes first, because its worker may still be using the backend. The
        // program-wide values are reset after it, so that the next test does not inherit them.
        computer.reset();
        Clock::setSource({});
        ComputerSleepSettings::allowSleepWake = false;
        Quitting::ShutDown = false;
    }

    // The worker's jobs are done and their results applied (the worker is a
    // real thread: wait for its signal, with a generous limit).
    void settle()
    {
        // If the work is already done, no further idle signal need come, and the loop below would
        // then run for its full 60 s.
        if (computer->idleNow())
            return;
        QEventLoop loop;
        QObject::connect(computer.get(), &ComputerSleepWake::idle, &loop, &QEventLoop::quit);
        // The loop is the timer's context object, so a timer that has not fired is dropped with
        // it. Signal and timeout both end exec(); the assertion after it tells them apart. If it
        // fails it returns from settle() alone, and the calling test goes on.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_TRUE(computer->idleNow());
    }

    // The epoch expected in the backend's records: 07:00:00 less 60 + 65 = 125 s, which is
    // 06:57:55.
    qint64 alarm() const { return ComputerSleepWake::wakeAlarmEpoch(kWake, 60); }

    // Declared before the module, so it is destroyed after it. The planned answers and the alarm
    // are plain members that the worker reads: change them while no request is running.
    FakePowerBackend backend;
    std::unique_ptr<ComputerSleepWake> computer;
    QDateTime now;
    QStringList shown;
    QStringList logged;
    // Codes in the order they came: 1 then 0 over setting an alarm, 2 then 0 over clearing one.
    std::vector<int> notices;
    std::vector<bool> options;
    int restarts = 0;
};

TEST(WakeAlarmEpoch, TheComputerWakesTheFadeTimePlus65SecondsEarly)
{
    const QDateTime wake(QDate(2012, 3, 3), QTime(7, 0, 0));
    // Converted back to local time, so the expected value can be written as a clock time: 07:00:00
    // less 125 s.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(ComputerSleepWake::wakeAlarmEpoch(wake, 60)),
        QDateTime(QDate(2012, 3, 3), QTime(6, 57, 55)));
    // Without a fade 65 s remain, and 00:01:00 less 65 s steps back over midnight into the old
    // year.
    const QDateTime newYear(QDate(2013, 1, 1), QTime(0, 1, 0));
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(ComputerSleepWake::wakeAlarmEpoch(newYear, 0)),
        QDateTime(QDate(2012, 12, 31), QTime(23, 59, 55)));
}

TEST_F(ComputerSleepWakeTest, SleepsOnlyAfterTheAlarmIsVerifiedAndClearsItAfterWaking)
{
    computer->doSetWake(false);
    settle();
    EXPECT_TRUE(computer->isSetToWake());
    EXPECT_EQ(backend.alarm, alarm());
    EXPECT_EQ(notices, (std::vector<int> { 1, 0 }));

    computer->setWakeAndPutToSleep(false);
    settle();
    // The read in the middle is the module checking its alarm before it suspends. Without it the
    // computer could go to sleep with nothing set to wake it.
    EXPECT_EQ(backend.calls(), (QStringList { QStringLiteral("set %1").arg(alarm()), "read", "suspend" }));
    EXPECT_TRUE(computer->waitingThroughSleep());

    // Not yet 120 s on the wall clock: still waiting.
    now = kStart.addSecs(120);
    // The clock has stood at kStart until now, so exactly 120 s have passed: the limit itself
    // still counts as waiting.
    computer->checkResume();
    EXPECT_TRUE(computer->waitingThroughSleep());
    EXPECT_EQ(restarts, 0);
    // The computer slept for hours: the first check after it woke ends the wait.
    now = kWake.addSecs(-125);
    // The clock now shows 06:57:55, the alarm's own time, 8 h 57 min 55 s after the sleep began.
    // This one check restarts the timers and starts the clearing, whose result needs the settle()
    // that follows.
    computer->checkResume();
    settle();
    EXPECT_FALSE(computer->waitingThroughSleep());
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(backend.calls().last(), QStringLiteral("cancel %1").arg(alarm()));
    EXPECT_EQ(backend.alarm, 0);
    EXPECT_FALSE(computer->isSetToWake());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(ComputerSleepSettings::allowSleepWake);
}

TEST_F(ComputerSleepWakeTest, AnAlarmThatCannotBeSetIsRetriedThenSwitchesTheOptionOffAndNeverSleeps)
{
    // A single planned answer repeats, so all five tries are refused. The first four failures each
    // announce a retry and the fifth gives up, which makes five messages for five requests.
    backend.setAnswers = { false };
    computer->doSetWake(false);
    computer->setWakeAndPutToSleep(false); // the fade ended while the alarm was being set
    settle();
    const QStringList expected { "Unable to set a wakeup for computer! Retry #1", "Unable to set a wakeup for computer! Retry #2",
        "Unable to set a wakeup for computer! Retry #3", "Unable to set a wakeup for computer! Retry #4",
        "Unable to set a wakeup for computer! Canceling computer wake and sleep." };
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(logged, expected);
    EXPECT_EQ(backend.calls().count(QStringLiteral("set %1").arg(alarm())), 5);
    // The sleep already asked for has to be dropped along with the alarm.
    EXPECT_FALSE(backend.calls().contains("suspend"));
    EXPECT_FALSE(computer->isSetToWake());
    EXPECT_FALSE(ComputerSleepSettings::allowSleepWake);
    EXPECT_EQ(options, (std::vector<bool> { false }));
}

// Each refusal takes its time to arrive, as through a password prompt: every
// try waits for its answer before the next is asked, one request at a time,
// and the retries are told in order. Once the program ends no job asks
// again: the end waits for the request in hand only, not for four more.
TEST_F(ComputerSleepWakeTest, ASlowRefusalIsWaitedForAndTheEndAsksNoMore)
{
    backend.setAnswers = { false };
    // The fake records a request at its start and holds the answer back for 50 ms, so the five
    // tries take at least 250 ms and overlapping ones would show in mostAtOnce().
    backend.answerDelayMs = 50;
    computer->doSetWake(false);
    settle();
    EXPECT_EQ(backend.calls().count(QStringLiteral("set %1").arg(alarm())), 5);
    EXPECT_EQ(backend.mostAtOnce(), 1);
    EXPECT_EQ(shown,
        (QStringList { "Unable to set a wakeup for computer! Retry #1",
            "Unable to set a wakeup for computer! Retry #2", "Unable to set a wakeup for computer! Retry #3",
            "Unable to set a wakeup for computer! Retry #4",
            "Unable to set a wakeup for computer! Canceling computer wake and sleep." }));

    // The refusals above switched the option off, and with it off doSetWake() would ask for
    // nothing.
    ComputerSleepSettings::allowSleepWake = true;
    const int before = backend.calls().size();
    computer->doSetWake(false);
    computer.reset();
    EXPECT_EQ(backend.calls().size() - before, 1) << backend.calls().join(u',').toStdString();
}

// The program begins to end while a job pauses before its next try: the
// pause ends and no request follows it, whether the job sets the wake
// alarm, suspends or clears the alarm.
TEST_F(ComputerSleepWakeTest, AnEndDuringTheRetryPauseStartsNoRequest)
{
    // The refusal is kept apart from the job because it may start only after the loop has set an
    // alarm successfully; suspending and clearing both need one.
    const struct Case {
        const char* job;
        const char* request; // how the backend records the request tried again
        std::function<void()> refuse; // the job's requests are refused from now on
        std::function<void()> run;
    } cases[] = {
        { "setting the wake alarm", "set", [this] { backend.setAnswers = { false }; },
            [this] { computer->doSetWake(false); } },
        { "suspending", "suspend", [this] { backend.suspendAnswers = { false }; },
            [this] { computer->setWakeAndPutToSleep(false); } },
        { "clearing the wake alarm", "cancel", [this] { backend.cancelAnswers = { false }; },
            [this] { computer->doCancelWake(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        // The backend is shared by the rounds, so the refusals planned in the round before have to
        // be undone.
        backend.setAnswers = { true };
        backend.suspendAnswers = { true };
        backend.cancelAnswers = { true };
        ComputerSleepSettings::allowSleepWake = true;
        start();
        computer->doSetWake(false);
        settle();
        ASSERT_TRUE(computer->isSetToWake());
        // Counts by the first word, since set and cancel are recorded with the epoch after a
        // space: "cancel 123" counts as "cancel".
        const auto requests = [&] {
            int n = 0;
            for (const QString& call : backend.calls())
                n += call.section(u' ', 0, 0) == QLatin1String(c.request) ? 1 : 0;
            return n;
        };
        const int before = requests();
        c.refuse();
        // Long enough for the 100 ms sleep further down to end well inside the pause.
        computer->setRetryDelay(400);
        c.run();
        // The first try was refused: the job pauses before its next.
        const QDeadlineTimer limit(10000);
        // Polled, because settle() would wait until all the tries were over. The fake's calls()
        // takes its lock, so it can be read while the worker runs.
        while (requests() == before && !limit.hasExpired())
            QThread::msleep(2);
        ASSERT_EQ(requests(), before + 1);
        // Gives the refusal time to return and the job time to begin its pause; about 300 ms of
        // that pause are left when the module is destroyed.
        QThread::msleep(100);
        computer.reset();
        EXPECT_EQ(requests(), before + 1) << backend.calls().join(u',').toStdString();
    }
}

TEST_F(ComputerSleepWakeTest, ASleepAskedForWhileTheAlarmIsBeingSetWaitsForIt)
{
    // With no settle() between the two calls, the sleep is asked for before the alarm is known to
    // be set. It must be held back, not lost.
    computer->doSetWake(false);
    computer->setWakeAndPutToSleep(false);
    settle();
    EXPECT_EQ(backend.calls(), (QStringList { QStringLiteral("set %1").arg(alarm()), "read", "suspend" }));
}

TEST_F(ComputerSleepWakeTest, ASuspendThatFailsIsRetriedFourTimesThenTheOptionGoesOff)
{
    backend.suspendAnswers = { false };
    computer->doSetWake(false);
    settle();
    computer->setWakeAndPutToSleep(false);
    settle();
    EXPECT_EQ(backend.calls().count("suspend"), 5);
    EXPECT_EQ(shown,
        (QStringList { "Unable to Sleep computer! Retry #1", "Unable to Sleep computer! Retry #2",
            "Unable to Sleep computer! Retry #3", "Unable to Sleep computer! Retry #4",
            "Unable to sleep computer! Canceling computer wake and sleep." }));
    EXPECT_FALSE(ComputerSleepSettings::allowSleepWake);
    EXPECT_FALSE(computer->waitingThroughSleep());
    // The wake fade still removes the alarm that stayed set.
    EXPECT_TRUE(computer->isSetToWake());
    // With true the call clears the alarm instead of sleeping, and it has to do so although the
    // option is off by now.
    computer->setWakeAndPutToSleep(true);
    settle();
    EXPECT_EQ(backend.alarm, 0);
}

TEST_F(ComputerSleepWakeTest, NoSuspendWhenTheAlarmNoLongerReadsBackAsOurs)
{
    computer->doSetWake(false);
    settle();
    backend.alarm = alarm() + 3600; // another program moved it
    computer->setWakeAndPutToSleep(false);
    settle();
    EXPECT_FALSE(backend.calls().contains("suspend"));
    // A moved alarm is not retried: the one message is the final one, and the wake-up no longer
    // counts as set.
    EXPECT_EQ(shown, QStringList { "Unable to sleep computer! Canceling computer wake and sleep." });
    EXPECT_FALSE(computer->isSetToWake());
}

TEST_F(ComputerSleepWakeTest, WithoutAWakeUpOrWithTheOptionOffNothingSleeps)
{
    // The option is on here but no alarm was set; below, the option is off and doSetWake() itself
    // does nothing.
    computer->setWakeAndPutToSleep(false);
    ComputerSleepSettings::allowSleepWake = false;
    computer->doSetWake(false);
    computer->setWakeAndPutToSleep(false);
    settle();
    EXPECT_TRUE(backend.calls().isEmpty());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ComputerSleepWakeTest, AClearThatFailsIsReportedAndTheWakeUpStaysKnown)
{
    computer->doSetWake(false);
    settle();
    backend.cancelAnswers = { false };
    computer->doCancelWake();
    settle();
    EXPECT_EQ(backend.calls().count(QStringLiteral("cancel %1").arg(alarm())), 5);
    // Unlike setting and suspending, clearing does not announce its retries: five requests, one
    // message.
    EXPECT_EQ(shown, QStringList { "Unable to cancel the wakeup for computer!" });
    EXPECT_TRUE(computer->isSetToWake());
    EXPECT_EQ(notices, (std::vector<int> { 1, 0, 2, 0 }));
}

TEST_F(ComputerSleepWakeTest, QuittingDuringTheWaitEndsItWithoutRestartingAnything)
{
    computer->doSetWake(false);
    settle();
    computer->setWakeAndPutToSleep(false);
    settle();
    // The clock still stands at kStart, so it is this flag and not the time passed that ends the
    // wait.
    Quitting::ShutDown = true;
    computer->checkResume();
    EXPECT_FALSE(computer->waitingThroughSleep());
    EXPECT_EQ(restarts, 0);
}

struct PermissionCase {
    const char* name;
    bool allowed;
    bool cancelled;
    bool optionAfter;
};

TEST_F(ComputerSleepWakeTest, TheOptionComesOnOnlyWhenPermissionIsGivenAndNotCancelled)
{
    const PermissionCase cases[] = {
        { "allowed", true, false, true },
        { "refused", false, false, false },
        { "allowed but cancelled while checking", true, true, false },
    };
    for (const PermissionCase& c : cases) {
        ComputerSleepSettings::allowSleepWake = false;
        backend.permission = { c.allowed, c.allowed ? QString() : QStringLiteral("no helper") };
        int wanted = 0;
        std::vector<std::pair<bool, QString>> answers;
        QMetaObject::Connection w = QObject::connect(
            computer.get(), &ComputerSleepWake::permissionWanted, [&wanted] { ++wanted; });
        QMetaObject::Connection a = QObject::connect(computer.get(), &ComputerSleepWake::permissionChecked,
            [&answers](bool ok, const QString& why) { answers.emplace_back(ok, why); });
        // Ticking the option just asks for a check through permissionWanted and leaves it off; the
        // check itself starts with checkPermission().
        computer->wakeCheck(true);
        EXPECT_EQ(wanted, 1) << c.name;
        EXPECT_FALSE(ComputerSleepSettings::allowSleepWake) << c.name;
        computer->checkPermission();
        if (c.cancelled) {
            computer->cancelPermissionCheck();
            // Ticked again at once: the answer of the check given up still
            // switches nothing on.
            computer->wakeCheck(true);
        }
        settle();
        EXPECT_EQ(ComputerSleepSettings::allowSleepWake, c.optionAfter) << c.name;
        if (c.cancelled) {
            EXPECT_TRUE(answers.empty()) << c.name;
        } else {
            ASSERT_EQ(answers.size(), 1u) << c.name;
            EXPECT_EQ(answers[0].first, c.allowed) << c.name;
            EXPECT_EQ(answers[0].second.isEmpty(), c.allowed) << c.name;
        }
        // The module outlives the round while both lambdas refer to its local variables, so a
        // connection left in place would write to variables that are gone.
        QObject::disconnect(w);
        QObject::disconnect(a);
    }
    // Unticking switches it off at once, without asking anything.
    ComputerSleepSettings::allowSleepWake = true;
    // The rounds above have left checks in the record, so the count is compared with its value
    // before unticking.
    const int checks = backend.calls().count("check");
    computer->wakeCheck(false);
    EXPECT_FALSE(ComputerSleepSettings::allowSleepWake);
    EXPECT_EQ(backend.calls().count("check"), checks);
}

TEST_F(ComputerSleepWakeTest, AtStartUpAPermissionThatIsGoneSwitchesTheOptionOffAndSaysWhy)
{
    backend.permission = { false, QStringLiteral("The wake-up helper is not installed.") };
    // The option is on from SetUp; the refusal found by this check turns it off and supplies the
    // reason in the message.
    computer->startUp();
    settle();
    EXPECT_FALSE(ComputerSleepSettings::allowSleepWake);
    EXPECT_EQ(shown, QStringList { "Computer sleep and wake is off: The wake-up helper is not installed." });
}

} // namespace
