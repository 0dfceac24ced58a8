/*
 * Checks the way of an error report from its text to a mail server. The first tests look at the
 * body, the finished message and the account file by themselves. The others click the buttons of
 * an errorMsgWindow whose account points to a FakeSmtpServer on this machine, and run the event
 * loop with qWaitFor while the report is sent. They then compare the window's status text with
 * what the server recorded. The fixture makes the certificates once for all tests, and each send
 * gets a server of its own because one server takes a single connection.
 */
#include "fake_smtp_server.h"

#include "services/desktop/error_msg_window.h"
#include "services/desktop/report_mailer.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/state_report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The comma and the semicolon have a meaning of their own in an INI file, as list separator and
// start of a comment, so this password also tests that it survives being written and read back.
const QString kPassword = QStringLiteral("T3st,only;Pass!");

class ReportMailTest : public ::testing::Test {
protected:
    // Runs once, as making keys is slow. Both certificates are self-signed and independent: the
    // servers present "trusted", and a client told to trust "stranger" must refuse them.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<QTemporaryDir>();
        trusted = MakeTestCertificate(folder->path(), QStringLiteral("trusted"));
        stranger = MakeTestCertificate(folder->path(), QStringLiteral("stranger"));
    }
    static void TearDownTestSuite() { folder.reset(); }

    void SetUp() override
    {
        // MakeTestCertificate reports failure by empty names. A fatal failure here makes
        // GoogleTest skip the test body, so no test runs against a server without a certificate.
        ASSERT_FALSE(trusted.certificateFile.isEmpty()) << "no test certificate";
        Globals::resetModuleState();
        ErrorReporter::resetForTests();
        ErrorReporter::resetGWstateSources();
    }
    void TearDown() override { ErrorReporter::resetForTests(); }

    // The values go by position: host, port, user name, password, sender, recipient and the
    // certificate file to trust. The server must already be listening, since its port is read
    // here.
    static ErrorReporter::ReportAccount accountFor(const FakeSmtpServer& server)
    {
        return { QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("reporter@example.org"), kPassword,
            QStringLiteral("reporter@example.org"), QStringLiteral("support@example.org"),
            trusted.certificateFile };
    }

    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline TestCertificate trusted;
    static inline TestCertificate stranger;
};

// Looks only above the first blank line, so text in the body can't pass for a header. Splitting at
// LF leaves a CR at the end of each line, which trimmed() removes. A missing header gives a marker
// with its name, so a failed comparison says which one it was.
QByteArray headerValue(const QByteArray& message, const QByteArray& name)
{
    const QByteArray head = message.left(message.indexOf("\r\n\r\n"));
    for (const QByteArray& line : head.split('\n'))
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2).trimmed();
    return "<missing " + name + ">";
}

TEST_F(ReportMailTest, BodyHasItsPiecesInOrder)
{
    // Empty comments still leave their line, hence three line breaks after "Comments:". The state
    // brings its own final line break; the body adds none.
    EXPECT_EQ(ErrorReporter::ReportBody({}, QStringLiteral("crash"), QStringLiteral("state\n")),
        QStringLiteral("Comments:\n\n\nError Message:\ncrash\nGlimWaver State:\nstate\n"));
    EXPECT_EQ(ErrorReporter::ReportBody(QStringLiteral("one\ntwo"), QStringLiteral("c"), QStringLiteral("s\n")),
        QStringLiteral("Comments:\none\ntwo\n\nError Message:\nc\nGlimWaver State:\ns\n"));
}

TEST_F(ReportMailTest, MessageGoesOutWithCrLfAndSafeLines)
{
    // Tries the encoding from three sides: 300 letters force soft line breaks, é takes two bytes
    // in UTF-8, and a literal = has to be escaped.
    const QString longLine = QString(300, u'x') + QStringLiteral(" é=done");
    const QByteArray message = ErrorReporter::ReportMessage(QStringLiteral("a@example.org"),
        QStringLiteral("b@example.org"), QStringLiteral("first\n") + longLine + QStringLiteral("\n.dot\n"),
        QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9), Qt::UTC));

    EXPECT_EQ(headerValue(message, "Subject"), "GlimWaver Error Message");
    EXPECT_EQ(headerValue(message, "X-Mailer"), "GlimWaver SMTP");
    EXPECT_EQ(headerValue(message, "Date"), "05 Mar 2024 13:07:09 +0000");
    // Equal counts mean that no LF stands without a CR before it.
    EXPECT_EQ(message.count('\n'), message.count("\r\n")) << "every line ends in CR LF";
    for (const QByteArray& line : message.split('\n'))
        EXPECT_LE(line.size(), 77) << "no line longer than 76 characters and its CR";
    // The 4 skips the blank line's CR LF CR LF.
    const QByteArray body = message.mid(message.indexOf("\r\n\r\n") + 4);
    // The line ".dot" comes back with a single dot: doubling leading dots belongs to the transfer
    // to the server, not to the message itself.
    EXPECT_EQ(QString::fromUtf8(DecodeQuotedPrintable(body)),
        QStringLiteral("first\r\n") + longLine + QStringLiteral("\r\n.dot\r\n"));
}

TEST_F(ReportMailTest, AccountComesFromItsFileAndMustBeComplete)
{
    EXPECT_EQ(ErrorReporter::ReportAccountFile(),
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("GlimWaver/error-report.conf")));
    const QString file = folder->filePath(QStringLiteral("error-report.conf"));
    {
        // QSettings writes the file when it is destroyed, so the block has to end before the
        // permissions are changed and the file is loaded.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("smtp/host"), QStringLiteral("mail.example.org"));
        settings.setValue(QStringLiteral("smtp/username"), QStringLiteral("reporter@example.org"));
        settings.setValue(QStringLiteral("smtp/password"), kPassword);
        settings.setValue(QStringLiteral("smtp/to"), QStringLiteral("support@example.org"));
    }
    // A file holding a password that others may read is not used.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_FALSE(ErrorReporter::LoadReportAccount(file).isComplete());
    // The same contents are now accepted, so it was the permissions alone that made the account
    // incomplete above.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);

    const ErrorReporter::ReportAccount account = ErrorReporter::LoadReportAccount(file);
    // Neither the port nor the sender was written to the file: the port falls back to 587 and the
    // sender to the user name.
    EXPECT_EQ(account.port, 587);
    EXPECT_EQ(account.from, QStringLiteral("reporter@example.org"));
    EXPECT_EQ(account.password, kPassword);
    EXPECT_TRUE(account.isComplete());
    // A missing file gives an incomplete account, the same result as an unusable one.
    EXPECT_FALSE(ErrorReporter::LoadReportAccount(folder->filePath(QStringLiteral("none.conf"))).isComplete());

    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*spoil)(ErrorReporter::ReportAccount&);
    };
    const Case cases[] = {
        { "no host", [](ErrorReporter::ReportAccount& a) { a.host.clear(); } },
        { "a path in the host", [](ErrorReporter::ReportAccount& a) { a.host = QStringLiteral("evil/x"); } },
        { "no password", [](ErrorReporter::ReportAccount& a) { a.password.clear(); } },
        { "port 0", [](ErrorReporter::ReportAccount& a) { a.port = 0; } },
        { "a header in the recipient",
            [](ErrorReporter::ReportAccount& a) { a.to = QStringLiteral("s@example.org\r\nBcc: x@example.org"); } },
        { "brackets in the sender", [](ErrorReporter::ReportAccount& a) { a.from = QStringLiteral("<a@b.org>"); } },
    };
    for (const Case& c : cases) {
        // Spoils a copy of the complete account, so each refusal comes from that one field. The
        // line break in the recipient, for example, would start a second header line in the
        // message.
        ErrorReporter::ReportAccount spoiled = account;
        c.spoil(spoiled);
        EXPECT_FALSE(spoiled.isComplete()) << c.what;
    }
}

TEST_F(ReportMailTest, ReportIsSentOverStartTlsAndTheWindowClosesAtOnce)
{
    // Declared before the window, so it is destroyed after it and stays up as long as the window
    // can be sending.
    FakeSmtpServer server(FakeSmtpServer::Mode::Accept, trusted);
    ASSERT_NE(server.port(), 0);
    // A failure would be held for a minute, longer than the wait below: a
    // window that closes within it was not held.
    errorMsgWindow window(accountFor(server), { 20000, 60000 });
    const QString crash = QStringLiteral("GlimWaver v4.9.9.6 started at ...\n\n\"We went Out-of-Bounds\" in:\nSub A.B()");
    window.ErrorField->setPlainText(crash);
    // The second line starts with a dot, which SMTP requires to be doubled on the way; the server
    // undoes that, so the body must arrive unchanged.
    window.CommentsField->setPlainText(QStringLiteral("I clicked Next\n.twice"));
    window.show();

    window.SendAndQuit->click();
    // Built right after the click and before any events run, so that the state it contains matches
    // the one the window sends.
    const QString expectedBody = ErrorReporter::ReportBody(
        QStringLiteral("I clicked Next\n.twice"), crash, ErrorReporter::GetGWstate());
    // No event has been handled since the click, so this also shows that click() returns while the
    // send is still under way.
    EXPECT_EQ(window.SendStatus->text(), QStringLiteral("Connecting..."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 30000))
        << "no failure hold after a success: " << window.SendStatus->text().toStdString();
    EXPECT_EQ(window.SendStatus->text(), QStringLiteral("Done"));

    // The window may close before the server has seen the end of the connection, so the record is
    // copied only once it is finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.session().finished; }, 5000));
    const FakeSmtpServer::Session s = server.session();
    EXPECT_TRUE(s.tls);
    EXPECT_TRUE(s.loginOverTls);
    EXPECT_EQ(s.login, QStringLiteral("reporter@example.org:") + kPassword);
    EXPECT_EQ(s.mailFrom, QStringLiteral("<reporter@example.org>"));
    EXPECT_EQ(s.recipients, QStringList { "<support@example.org>" });
    EXPECT_EQ(s.data.count('\n'), s.data.count("\r\n")) << "CR LF on the wire";
    EXPECT_EQ(headerValue(s.data, "Subject"), "GlimWaver Error Message");
    EXPECT_EQ(headerValue(s.data, "X-Mailer"), "GlimWaver SMTP");
    EXPECT_EQ(headerValue(s.data, "From"), "reporter@example.org");
    EXPECT_EQ(headerValue(s.data, "To"), "support@example.org");
    QString body = QString::fromUtf8(DecodeQuotedPrintable(s.data.mid(s.data.indexOf("\r\n\r\n") + 4)));
    // The wire carries CR LF, while the expected body has bare LF.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(body, expectedBody);
    EXPECT_EQ(ErrorReporter::theFromAddress, QStringLiteral("reporter@example.org"));
}

TEST_F(ReportMailTest, FailuresShowTheirReasonBeforeTheWindowCloses)
{
    struct Case {
        FakeSmtpServer::Mode mode;
        bool trustServer;
        const char* status;
    };
    // A refusal is shown without its 550 when the server adds text, and as "Server Error 550" when
    // it sends the bare code. A missing STARTTLS and a certificate that isn't trusted both end as
    // "Send Error".
    const Case cases[] = {
        { FakeSmtpServer::Mode::Silent, true, "Can't send message, error = Time Out Error" },
        { FakeSmtpServer::Mode::RefuseRecipient, true,
            "Can't send message, error = 5.1.1 Mailbox unavailable: no such user here" },
        { FakeSmtpServer::Mode::RefuseRecipientWithoutText, true, "Can't send message, error = Server Error 550" },
        // Never a login over a plain or unverified link.
        { FakeSmtpServer::Mode::NoStartTls, true, "Can't send message, error = Send Error" },
        { FakeSmtpServer::Mode::Accept, false, "Can't send message, error = Send Error" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        FakeSmtpServer server(c.mode, trusted);
        ErrorReporter::ReportAccount account = accountFor(server);
        // The server still presents "trusted", so its certificate fails the client's check and the
        // connection must end before the login.
        if (!c.trustServer)
            account.caFile = stranger.certificateFile;
        // Only the silent server is meant to run out the wait for progress;
        // the others answer, however busy the machine is. The failure is
        // held long enough for a busy machine to look at it.
        const int noProgressMs = c.mode == FakeSmtpServer::Mode::Silent ? 400 : 10000;
        errorMsgWindow window(account, { noProgressMs, 1000 });
        window.show();
        window.SendAndQuit->click();

        const QString expected = QString::fromLatin1(c.status);
        // The status has to be seen while the failure is held, for 1000 ms, as the next check
        // wants the window still open.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.SendStatus->text() == expected; }, 30000))
            << window.SendStatus->text().toStdString();
        EXPECT_TRUE(window.isVisible()) << "the failure shows before the window closes";
        // The button stays disabled during the hold, so a second send can't be started.
        EXPECT_FALSE(window.SendAndQuit->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
        // These two cases break off before an encrypted and verified link exists, so the password
        // must not have left the program.
        if (c.mode == FakeSmtpServer::Mode::NoStartTls || !c.trustServer) {
            EXPECT_TRUE(server.session().login.isEmpty()) << "no login without verified TLS";
        }
    }
}

} // namespace

namespace {

// Ending a send under way never waits for the sending thread: Quit closes the
// window at once, and the time-out text shows when the time-out ends.
TEST_F(ReportMailTest, EndingASendUnderWayNeverWaitsForTheSender)
{
    for (const bool quit : { true, false }) {
        SCOPED_TRACE(quit ? "Quit" : "time-out");
        FakeSmtpServer server(FakeSmtpServer::Mode::Silent, trusted);
        // The wait for progress ends after 1000 ms. The hold of 5000 ms keeps the window open
        // while the time-out text is looked for.
        errorMsgWindow window(accountFor(server), { 1000, 5000 });
        window.show();
        window.SendAndQuit->click();
        QTest::qWait(300); // connected, waiting for the greeting that never comes
        QElapsedTimer clock;
        clock.start();
        if (quit) {
            window.QuitOnly->click();
            // Checked with no event loop in between, so the window must close within the click
            // itself.
            EXPECT_FALSE(window.isVisible());
        } else {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return window.SendStatus->text().contains(QStringLiteral("Time Out Error")); }, 10000));
        }
        // Joining the sender used to add about a second to either.
        EXPECT_LT(clock.elapsed(), quit ? 500 : 700 + 500);
    }
}

} // namespace
