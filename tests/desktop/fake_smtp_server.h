#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// A self-signed certificate for 127.0.0.1, made at test time, with its key.
struct TestCertificate {
    QString certificateFile; // PEM; also the file a client trusts
    QString keyFile; // PEM
};
// Writes a new certificate and key into folder; empty names when OpenSSL fails.
TestCertificate MakeTestCertificate(const QString& folder, const QString& name);

// A one-connection SMTP submission server on 127.0.0.1 (never another
// address) that speaks EHLO, STARTTLS, AUTH PLAIN, MAIL, RCPT, DATA and QUIT
// and records what the client sent. Every wait is bounded: the server gives
// up after 20 seconds in all, and its destructor stops it.
class FakeSmtpServer {
public:
    enum class Mode {
        Accept, // takes the message
        Silent, // takes the connection and never answers
        RefuseRecipient, // answers RCPT with "550 5.1.1 Mailbox unavailable: no such user here"
        RefuseRecipientWithoutText, // answers RCPT with a bare "550"
        NoStartTls, // does not offer STARTTLS
    };

    // What one client session sent.
    struct Session {
        bool finished = false; // the connection has ended
        bool tls = false; // STARTTLS succeeded
        bool loginOverTls = false; // AUTH arrived, and only after STARTTLS
        QString login; // the decoded AUTH PLAIN user and password, "user:password"
        QString mailFrom;
        QStringList recipients;
        QByteArray data; // the message as received, dots unstuffed, CR LF kept
    };

    FakeSmtpServer(Mode mode, const TestCertificate& certificate);
    ~FakeSmtpServer();
    FakeSmtpServer(const FakeSmtpServer&) = delete;
    FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

    int port() const { return m_port; }
    Session session() const;

private:
    struct Connection;
    void serve();
    void run(Connection& c);

    Mode m_mode;
    TestCertificate m_certificate;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop { false };
    mutable std::mutex m_mutex;
    Session m_session;
    std::thread m_thread;
};

// The text of a quoted-printable body (soft line breaks joined, =XX decoded).
QByteArray DecodeQuotedPrintable(const QByteArray& encoded);
