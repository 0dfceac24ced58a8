/*
 * Drives failures through ErrorReporter and checks what is shown, in which order and on which
 * thread. The fixture supplies a fixed clock and fixed machine facts, and its quit, timer, window
 * and report handlers append to one list, so the order of steps is compared as a whole. Failures
 * come in by direct call, from a catch block, from a worker thread and through std::terminate. The
 * last ends its process, so it is a death test without the fixture.
 */
#include "services/clock.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/globals.h"
#include "services/pending_saves.h"
#include "services/state_report.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

// Exported and never inlined, so its frame can be named in the where text.
[[gnu::noinline]] void gwFatalPathFailure()
{
    throw KeyNotFoundException();
}

[[gnu::noinline]] void gwEscapingFailure()
{
    throw OutOfBoundsException();
}

// A failure that leaves a noexcept function ends in std::terminate.
[[gnu::noinline]] void gwNoexceptCaller() noexcept
{
    gwEscapingFailure();
}

namespace {

const QDateTime kStart(QDate(2024, 3, 5), QTime(13, 7, 9));

// The start is fixed and only the end varies, so the run time follows from the argument: 13:07:09
// plus 3725 seconds is 14:12:14, shown as 01:02:05.
ErrorReporter::CrashFacts factsEndingAt(const QDateTime& ended)
{
    return { kStart, ended, QStringLiteral("Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64"),
        QStringLiteral("Intel"), QStringLiteral("2.400 GHz"),
        QStringLiteral("Kernel: Linux 6.1.0-18-amd64\nProcessors: 8\n") };
}

class FatalPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::resetModuleState();
        ErrorReporter::resetForTests();
        // PrefsVersionFailureRunsTheWholePath calls SetUp again for each case on the same object,
        // so steps of the case before must go.
        steps.clear();
        ErrorReporter::resetGWstateSources();
        Clock::setSource([] { return kStart.addSecs(3725); });
        ErrorReporter::setCrashFactsSource(factsEndingAt);
        ErrorReporter::setQuitHandler([this](int status) { steps << QStringLiteral("quit %1").arg(status); });
        ErrorReporter::setTimerStopper([this] { steps << QStringLiteral("stop timers"); });
        ErrorReporter::setWindowCloser([this] { steps << QStringLiteral("close windows"); });
        // Besides noting the step, this handler reads the reporter's state while the report is
        // under way, which a check after the call could not see.
        ErrorReporter::setReportWindow([this](const QString& text) {
            steps << QStringLiteral("report");
            crashText = text;
            // What the window's send action would read at this moment.
            stateDuringReport = ErrorReporter::GetGWstate();
            quitOnErrorDuringReport = ErrorReporter::QuitOnError();
        });
    }
    void TearDown() override
    {
        ErrorReporter::resetForTests();
        Clock::setSource(nullptr);
    }

    QStringList steps;
    QString crashText;
    QString stateDuringReport;
    bool quitOnErrorDuringReport = false;
};

TEST_F(FatalPathTest, CrashTextHasEveryPiece)
{
    const QString text = ErrorReporter::CrashText(QStringLiteral("Sub A.B()\nSub C.D()"),
        QStringLiteral("We went Out-of-Bounds"), factsEndingAt(kStart.addSecs(3725)));
    EXPECT_EQ(text,
        QStringLiteral("GlimWaver v4.9.9.6 started at 3/5/24 @ 1:07 PM and ran for 01:02:05 (OSversion: "
                       "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 Intel @2.400 GHz) and found a "
                       "mistake in its programming so must leave for now...\n\n"
                       "\"We went Out-of-Bounds\" in:\nSub A.B()\nSub C.D()\n\n"
                       "Kernel: Linux 6.1.0-18-amd64\nProcessors: 8\n"));

    // No stack: the line end after " in:" is followed directly by the two before the system.
    EXPECT_TRUE(ErrorReporter::CrashText({}, QStringLiteral("m"), factsEndingAt(kStart))
                    .contains(QStringLiteral("...\n\n\"m\" in:\n\n\nKernel:")));

    // A null start time must not lead to made-up figures: date, time and run length all become
    // unknown, although the end time is known.
    ErrorReporter::CrashFacts unrecorded = factsEndingAt(kStart);
    unrecorded.started = QDateTime();
    EXPECT_TRUE(ErrorReporter::CrashText({}, QStringLiteral("m"), unrecorded)
                    .startsWith(QStringLiteral(
                        "GlimWaver v4.9.9.6 started at unknown @ unknown and ran for unknown (OSversion: ")));
}

TEST_F(FatalPathTest, PrefsVersionFailureRunsTheWholePath)
{
    struct Case {
        bool soundsStarted;
        QStringList steps;
    };
    // Timers are stopped only if sounds were started, and then before the report. The windows
    // close after it, and quitting with status 1 comes last.
    const Case cases[] = {
        { false, { "report", "close windows", "quit 1" } },
        { true, { "stop timers", "report", "close windows", "quit 1" } },
    };
    for (const Case& c : cases) {
        SetUp();
        ErrorReporter::setSoundsStartedSource([&c] { return c.soundsStarted; });
        // These values differ from what the state text must show: auto save goes from false to On,
        // both pending flags from true to Off, the count from 30 to 0. The reporter has to change
        // them before the report appears.
        PendingSaves::AutoSaveFiles = false;
        PendingSaves::SavePrefs = true;
        PendingSaves::SaveMoods = true;
        PendingSaves::SaveDelayCount = 30;

        ErrorReporter::DispErrorMsg(
            QStringLiteral("GetPrefs"), QStringLiteral("read an invalid Prefs File Version of 3"));

        EXPECT_EQ(steps, c.steps);
        EXPECT_TRUE(crashText.startsWith(QStringLiteral("GlimWaver v4.9.9.6 started at 3/5/24 @ 1:07 PM and ran "
                                                        "for 01:02:05 (OSversion: ")));
        EXPECT_TRUE(crashText.contains(
            QStringLiteral("\n\n\"read an invalid Prefs File Version of 3\" in:\nGetPrefs\n\nKernel:")))
            << crashText.toStdString();
        EXPECT_TRUE(quitOnErrorDuringReport);
        EXPECT_TRUE(stateDuringReport.contains(
            QStringLiteral("\nAuto Save Files: On, Save Prefs: Off, Save Moods: Off, Save Delay Count/Time: 0/60\n")))
            << stateDuringReport.toStdString();
    }
}

TEST_F(FatalPathTest, WhereTextIsTheStackOfTheFailure)
{
    try {
        gwFatalPathFailure();
    } catch (const std::exception& e) {
        ErrorReporter::HandleError(e);
    }
    // The two checks pin both ends of the where text: it starts with a Sub line, and its last line
    // is the function that threw.
    EXPECT_TRUE(crashText.contains(QStringLiteral("\"We couldn't find the key\" in:\nSub ")))
        << crashText.toStdString();
    EXPECT_TRUE(crashText.contains(QStringLiteral("\nSub gwFatalPathFailure()\n\nKernel:"))) << crashText.toStdString();
    EXPECT_FALSE(ErrorReporter::isReporting());
}

TEST_F(FatalPathTest, CurrentExceptionIsReportedByKind)
{
    QStringList messages;
    ErrorReporter::setPresenter([&](const QString&, const QString& message) { messages << message; });
    try {
        // The type decides the message: this is a known exception, while the int thrown below
        // carries no text and gets the general one. Both calls sit inside catch blocks because
        // outside them there is no current exception.
        throw OutOfBoundsException();
    } catch (...) {
        ErrorReporter::HandleCurrentException();
    }
    try {
        throw 42;
    } catch (...) {
        ErrorReporter::HandleCurrentException();
    }
    EXPECT_EQ(messages, (QStringList { "We went Out-of-Bounds", "We encountered an unknown error" }));
}

TEST_F(FatalPathTest, WorkerThreadFailureIsShownOnTheMainThread)
{
    QThread* shownOn = nullptr;
    QStringList messages;
    ErrorReporter::setPresenter([&](const QString&, const QString& message) {
        shownOn = QThread::currentThread();
        messages << message;
    });

    std::thread worker([] {
        // This failure is queued for the main thread, which handles no events before processEvents
        // below, so the report stays under way until then.
        ErrorReporter::HandleError(NilObjectException());
        ErrorReporter::HandleError(OutOfBoundsException()); // dropped: a report is under way
    });
    worker.join();
    EXPECT_TRUE(messages.isEmpty()) << "nothing is shown on the worker thread";
    EXPECT_TRUE(ErrorReporter::isReporting());

    QCoreApplication::processEvents();
    EXPECT_EQ(messages, QStringList { "We encountered a Nil Object exception" });
    EXPECT_EQ(shownOn, QCoreApplication::instance()->thread());
    EXPECT_FALSE(ErrorReporter::isReporting());
}

TEST(FatalPathDeathTest, EscapedFailureIsReportedAndEndsWithFailureStatus)
{
    // The threadsafe style runs the test program anew for the child instead of only forking it.
    // The statement runs in that child, so it sets up the reporter itself; its standard error must
    // match the text.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ErrorReporter::resetForTests();
            ErrorReporter::setCrashFactsSource(factsEndingAt);
            std::set_terminate(ErrorReporter::TerminateHandler);
            gwNoexceptCaller();
        },
        ::testing::ExitedWithCode(ErrorReporter::FatalExitStatus), "\"We went Out-of-Bounds\" in:\nSub ");
}

} // namespace
