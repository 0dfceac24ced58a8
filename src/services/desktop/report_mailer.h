#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

class QObject;

// The error report e-mail: the account it goes out through, the message, and
// the SMTP client that sends it off the main thread.
namespace ErrorReporter {

// The report account. It is a setting, never part of the program: the file
// ReportAccountFile(), a QSettings INI file with the group [smtp] and the keys
// host, port (default 587), username, password, from (default: username), to
// and, only for a private certificate authority such as a test's, ca_file.
// A value holding commas, semicolons or quotes is written in double quotes.
// The file should be readable by its owner only. The password is never
// logged, shown or put into a report.
struct ReportAccount {
    QString host;
    int port = 587;
    QString username;
    QString password;
    QString from;
    QString to;
    QString caFile; // extra certificates to trust; empty: the system's

    // True when every item needed for a send is there and well formed: a
    // plain host name or address, a port from 1 to 65535, and addresses
    // without line breaks, blanks or angle brackets (which could add headers
    // or commands to the exchange).
    bool isComplete() const;
};

// "GlimWaver/error-report.conf" in the user's configuration folder.
QString ReportAccountFile();
// The account in file; a missing or unreadable file gives an empty account.
// Main thread only.
ReportAccount LoadReportAccount(const QString& file = ReportAccountFile());

// The report e-mail's body: "Comments:", a line end, the comments as typed,
// two line ends, "Error Message:", a line end, the crash text, a line end,
// "GlimWaver State:", a line end and the state report (which ends with its
// own line end).
QString ReportBody(const QString& comments, const QString& crashText, const QString& state);

// The whole message as it goes on the wire: the headers Date, From, To,
// Subject "GlimWaver Error Message", X-Mailer "GlimWaver SMTP", MIME-Version
// and a plain UTF-8 content type, an empty line and the body, every line
// ending in CR LF.
QByteArray ReportMessage(const QString& from, const QString& to, const QString& body, const QDateTime& date);

// Sends one message over SMTP submission with libcurl on a worker thread:
// STARTTLS is required (a server that does not offer it is a failure), the
// server's certificate and host name are checked, and the login happens only
// inside TLS. The events arrive on the context object's thread, through its
// event loop, and only for the send that is current: none arrive after
// close(), a new send() or the context's end.
class ReportMailer {
public:
    struct Events {
        std::function<void()> connected; // the server's greeting arrived
        std::function<void(qint64 bytesSent, qint64 bytesLeft)> progress; // more of the message went out
        std::function<void()> sent;
        // The client failed (no connection, no STARTTLS, a certificate
        // refused); reason is libcurl's description.
        std::function<void(const QString& reason)> sendError;
        // The server refused with a reply code of 400 or more; message is the
        // reply's text without its code, empty when the server gave none.
        std::function<void(int code, const QString& message)> serverError;
    };

    ReportMailer(QObject* context, Events events);
    ~ReportMailer(); // close()
    ReportMailer(const ReportMailer&) = delete;
    ReportMailer& operator=(const ReportMailer&) = delete;

    // Ends any send under way, then starts sending message from `from` to
    // the account's recipient. Main thread only.
    void send(const ReportAccount& account, const QString& from, const QByteArray& message);
    // Ends the send under way at once, without waiting for its thread, which
    // finishes on its own; no event of it arrives afterwards. Main thread only.
    void close();

    struct Job;

private:
    QObject* m_context;
    Events m_events;
    std::shared_ptr<Job> m_job;
    std::thread m_thread;
};

} // namespace ErrorReporter
