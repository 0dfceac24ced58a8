/*
 * Checks how ErrorReporter turns an exception into one report, with a fixed text and a stack, and
 * what it does to pending saves and the quit flag. The fixture replaces the presenter and the quit
 * handler with recorders, so a test reads the outcome from two vectors. A guard, seen through
 * isReporting, runs through the tests: it is closed during a report, opens when the report
 * returns, and stays closed after an EndException or a failed report. The state is static, so it
 * is reset around each test.
 */
#include "services/error_reporter.h"

#include "services/exceptions.h"
#include "services/globals.h"
#include "services/pending_saves.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <typeinfo>

// Outside any anonymous namespace and never inlined, so the frame it leaves on
// the stack has an exported name to be read back.
[[gnu::noinline]] void gwTestThrowOutOfBounds()
{
    throw OutOfBoundsException(QStringLiteral("index 7"));
}

// Uses the constructor without a message, where the thrower above passes one. Both must leave the
// same kind of stack.
[[gnu::noinline]] void gwTestThrowNilObject()
{
    throw NilObjectException();
}

[[gnu::noinline]] void gwTestCallThrower()
{
    gwTestThrowOutOfBounds();
    asm volatile(""); // keeps the call from becoming a jump, so this frame stays
}

namespace
{

// Stands for a subclass the reporter has no knowledge of, which must still get the text of its
// base.
class SubOutOfBounds : public OutOfBoundsException
{
public:
    using OutOfBoundsException::OutOfBoundsException;
};

struct Report {
    QString where;
    QString message;
};

class ErrorReporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Globals::resetModuleState();
        startRecording();
    }
    // The installed handlers capture this, so the reporter is reset before the fixture is
    // destroyed.
    void TearDown() override { ErrorReporter::resetForTests(); }

    // A recording presenter and quit handler: no test ever reaches the real exit.
    void startRecording()
    {
        // The reset comes before the handlers are set, so that they stand whatever it clears. It
        // also reopens a guard left closed by an earlier failure.
        ErrorReporter::resetForTests();
        ErrorReporter::setPresenter([this](const QString& where, const QString& message) {
            reports.push_back({ where, message });
        });
        ErrorReporter::setQuitHandler([this](int status) { quits.push_back(status); });
        reports.clear();
    }

    // Starts afresh for each error, so exactly one report is expected. Any other count is returned
    // as text such as "<0 reports>", which then shows up in the failed comparison.
    QString reportFor(const std::exception& error)
    {
        startRecording();
        ErrorReporter::HandleError(error);
        return reports.size() == 1 ? reports.front().message
                                   : QStringLiteral("<%1 reports>").arg(reports.size());
    }

    std::vector<Report> reports;
    std::vector<int> quits;
};

TEST_F(ErrorReporterTest, EachKindHasItsFixedText)
{
    struct Case {
        std::shared_ptr<std::exception> error;
        const char* expected;
    };
    // Kinds with a fixed text ignore the exception's own message, as "ignored" and "own" show.
    // RuntimeException and std::runtime_error show their own message, and fall back to the unknown
    // error text when it is empty. Standard exceptions share the text of their counterparts, so
    // std::bad_alloc reads like OutOfMemoryException.
    const Case cases[] = {
        { std::make_shared<NilObjectException>(QStringLiteral("ignored")),
            "We encountered a Nil Object exception" },
        { std::make_shared<StackOverflowException>(), "We blew our Stack" },
        { std::make_shared<OutOfBoundsException>(), "We went Out-of-Bounds" },
        { std::make_shared<SubOutOfBounds>(QStringLiteral("own")), "We went Out-of-Bounds" },
        { std::make_shared<std::out_of_range>("vector::_M_range_check"), "We went Out-of-Bounds" },
        { std::make_shared<OutOfMemoryException>(), "We ran out of Memory" },
        { std::make_shared<std::bad_alloc>(), "We ran out of Memory" },
        { std::make_shared<IllegalCastException>(), "We had an illegal cast" },
        { std::make_shared<std::bad_cast>(), "We had an illegal cast" },
        { std::make_shared<KeyNotFoundException>(), "We couldn't find the key" },
        { std::make_shared<UnsupportedFormatException>(), "We encountered an unsupported format" },
        { std::make_shared<MIDIsynthError>(), "We can't load the MIDI synth" },
        { std::make_shared<RuntimeException>(QStringLiteral("Disk on fire")), "Disk on fire" },
        { std::make_shared<RuntimeException>(), "We encountered an unknown error" },
        { std::make_shared<std::runtime_error>("boom"), "boom" },
        { std::make_shared<std::runtime_error>(""), "We encountered an unknown error" },
    };
    for (const auto& c : cases) {
        // typeid on the dereferenced pointer gives the dynamic type, so a failure names the actual
        // exception class and not std::exception.
        EXPECT_EQ(reportFor(*c.error), QString::fromLatin1(c.expected)) << typeid(*c.error).name();
        EXPECT_EQ(ErrorReporter::MessageForKind(*c.error), QString::fromLatin1(c.expected));
    }
}

TEST_F(ErrorReporterTest, ReportDropsPendingSavesAndMarksTheQuit)
{
    // Each value starts as the opposite of what is expected after the report, so a field left
    // untouched would fail the test.
    PendingSaves::AutoSaveFiles = false;
    PendingSaves::SaveMoods = true;
    PendingSaves::SavePrefs = true;
    PendingSaves::SaveDelayCount = 40;

    ErrorReporter::HandleError(NilObjectException());

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(ErrorReporter::QuitOnError());
    EXPECT_TRUE(PendingSaves::AutoSaveFiles);
    EXPECT_FALSE(PendingSaves::SaveMoods);
    EXPECT_FALSE(PendingSaves::SavePrefs);
    EXPECT_EQ(PendingSaves::SaveDelayCount, 0);
    EXPECT_FALSE(ErrorReporter::isReporting()) << "the guard is released once the report returns";
    // An ordinary report only sets QuitOnError. The quit handler is not called while the presenter
    // returns normally.
    EXPECT_TRUE(quits.empty());
}

TEST_F(ErrorReporterTest, ResetSaveClearsTheDirtyState)
{
    PendingSaves::SaveMoods = true;
    PendingSaves::SavePrefs = true;
    PendingSaves::SaveDelayCount = 50;
    PendingSaves::ResetSave();
    EXPECT_FALSE(PendingSaves::SaveMoods);
    EXPECT_FALSE(PendingSaves::SavePrefs);
    EXPECT_EQ(PendingSaves::SaveDelayCount, 0);
}

TEST_F(ErrorReporterTest, DirectCallPassesItsOwnTexts)
{
    // No exception is involved here: both texts reach the presenter unchanged, yet the quit is
    // marked just as for HandleError.
    ErrorReporter::DispErrorMsg(
        QStringLiteral("GetPrefs"), QStringLiteral("read an invalid Prefs File Version of 3"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().where, QStringLiteral("GetPrefs"));
    EXPECT_EQ(reports.front().message, QStringLiteral("read an invalid Prefs File Version of 3"));
    EXPECT_TRUE(ErrorReporter::QuitOnError());
    EXPECT_FALSE(ErrorReporter::isReporting());
}

TEST_F(ErrorReporterTest, FailureDuringAReportIsIgnored)
{
    // Starts at -1 so that the 0 checked at the end proves Guarded returned its default.
    int nestedResult = -1;
    ErrorReporter::setPresenter([&](const QString&, const QString& message) {
        reports.push_back({ {}, message });
        EXPECT_TRUE(ErrorReporter::isReporting());
        // Without the guard this would call the presenter again from inside itself, and so on
        // without end. The nested failures are dropped, which leaves the one outer report.
        ErrorReporter::HandleError(OutOfBoundsException());
        nestedResult = ErrorReporter::Guarded([]() -> int { throw KeyNotFoundException(); });
    });

    ErrorReporter::HandleError(NilObjectException());

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().message, QStringLiteral("We encountered a Nil Object exception"));
    EXPECT_EQ(nestedResult, 0);
}

TEST_F(ErrorReporterTest, EndExceptionSilencesForGood)
{
    // An EndException is not reported and does not mark the quit, but it leaves the guard closed.
    // The NilObjectException that follows is therefore swallowed too.
    ErrorReporter::HandleError(EndException());
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(ErrorReporter::isReporting());
    EXPECT_FALSE(ErrorReporter::QuitOnError());

    ErrorReporter::HandleError(NilObjectException());
    ErrorReporter::HandleError(EndException());
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(ErrorReporter::isReporting());
}

TEST_F(ErrorReporterTest, GuardedGivesTheDefaultValue)
{
    // A throw inside Guarded is reported, and the caller gets the default value of the return
    // type: 0, an empty string or false. Even a thrown int is caught and gets the unknown error
    // text. The last call returns its 5 untouched, so four calls leave three reports.
    EXPECT_EQ(ErrorReporter::Guarded([]() -> int { throw OutOfBoundsException(); }), 0);
    EXPECT_EQ(ErrorReporter::Guarded([]() -> QString { throw std::bad_alloc(); }), QString());
    EXPECT_FALSE(ErrorReporter::Guarded([]() -> bool { throw 42; }));
    EXPECT_EQ(ErrorReporter::Guarded([] { return 5; }), 5);

    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].message, QStringLiteral("We went Out-of-Bounds"));
    EXPECT_EQ(reports[1].message, QStringLiteral("We ran out of Memory"));
    EXPECT_EQ(reports[2].message, QStringLiteral("We encountered an unknown error"));
}

TEST_F(ErrorReporterTest, FramesAreTakenAtTheThrow)
{
    try {
        gwTestCallThrower();
        FAIL() << "nothing thrown";
    } catch (const OutOfBoundsException& e) {
        EXPECT_FALSE(e.frames().empty());
        const QString stack = ErrorReporter::StackText(e);
        const QStringList lines = stack.split(u'\n');
        ASSERT_GE(lines.size(), 2) << stack.toStdString();
        // The stack lists the outermost frame first and the throwing function last. The frames of
        // the exception's own constructors are left out, or they would take this place.
        EXPECT_EQ(lines.last(), QStringLiteral("Sub gwTestThrowOutOfBounds()")) << stack.toStdString();
        EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("Sub gwTestCallThrower()")) << stack.toStdString();
        EXPECT_FALSE(stack.contains(QStringLiteral("RuntimeException"))) << stack.toStdString();
        EXPECT_FALSE(stack.endsWith(u'\n'));

        ErrorReporter::HandleError(e);
        ASSERT_EQ(reports.size(), 1u);
        // HandleError passes the stack text on as the place of the error.
        EXPECT_EQ(reports.front().where, stack);
    }
}

TEST_F(ErrorReporterTest, StackStartsAtTheThrowerForEveryConstructor)
{
    try {
        gwTestThrowNilObject();
        FAIL() << "nothing thrown";
    } catch (const NilObjectException& e) {
        const QString stack = ErrorReporter::StackText(e);
        // The newline in front requires at least one outer frame above the thrower, on a line of
        // its own.
        EXPECT_TRUE(stack.endsWith(QStringLiteral("\nSub gwTestThrowNilObject()"))) << stack.toStdString();
        EXPECT_FALSE(stack.contains(QStringLiteral("Exception::"))) << stack.toStdString();
    }
}

TEST_F(ErrorReporterTest, StandardLibraryFailuresHaveNoStack)
{
    // Frames are recorded by the program's own exception classes when they are built. A standard
    // exception carries none, so its stack text is empty.
    EXPECT_EQ(ErrorReporter::StackText(std::out_of_range("x")), QString());
}

TEST_F(ErrorReporterTest, FailingReportGoesToStderrAndQuits)
{
    PendingSaves::SaveMoods = true;
    // With a presenter that throws, the report cannot be shown, and stderr is the last resort.
    ErrorReporter::setPresenter(
        [](const QString&, const QString&) { throw std::runtime_error("window broke"); });
    // The capture must begin before HandleError, which writes to stderr during the call.
    testing::internal::CaptureStderr();
    ErrorReporter::HandleError(RuntimeException(QStringLiteral("first failure")));
    const std::string err = testing::internal::GetCapturedStderr();

    // Both failures must be printed: the one that broke the presenter and the one it was meant to
    // show.
    EXPECT_NE(err.find("window broke"), std::string::npos) << err;
    EXPECT_NE(err.find("\"first failure\" in:"), std::string::npos) << err;
    // HandleError returns here only because the recording handler does not exit. The saves checked
    // below are dropped even though the report failed.
    ASSERT_EQ(quits.size(), 1u);
    EXPECT_EQ(quits.front(), ErrorReporter::FatalExitStatus);
    EXPECT_TRUE(ErrorReporter::QuitOnError());
    EXPECT_FALSE(PendingSaves::SaveMoods);
    EXPECT_TRUE(ErrorReporter::isReporting()) << "the program is quitting; later failures stay quiet";
}

} // namespace
