/*
 * Plays an SMTP server on the loopback address for a single client, with real TLS. The constructor
 * opens a free port and starts a thread; serve() accepts the client, loads the certificate and
 * lets run() answer commands. What the client did is gathered in m_session under m_mutex, so a
 * test can read a copy through session() while the thread runs. MakeTestCertificate makes the
 * certificate and key files the server loads, and DecodeQuotedPrintable turns encoded mail text
 * back into bytes.
 */
#include "fake_smtp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;
// Counted from the start of the thread and covering both the wait for a client and the
// conversation, so a hanging client can't keep the thread alive for good.
constexpr auto kServerLifetime = std::chrono::seconds(20);
// How often a waiting loop looks at m_stop and the deadline again.
constexpr int kPollMs = 50;

// The certificate is passed as issuer and as subject because it signs itself. A value OpenSSL
// can't parse gives false.
bool addExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr)
        return false;
    // X509_add_ext stores a copy, so the extension is freed here whether or not it was added; -1
    // appends it at the end.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// The callback follows OpenSSL's convention, where 1 means success.
bool writePem(const QString& file, const std::function<int(FILE*)>& write)
{
    FILE* f = std::fopen(file.toLocal8Bit().constData(), "w");
    if (f == nullptr)
        return false;
    const bool ok = write(f) == 1;
    std::fclose(f);
    return ok;
}

} // namespace

// On failure both paths in the result stay empty, which is how a caller can tell.
TestCertificate MakeTestCertificate(const QString& folder, const QString& name)
{
    TestCertificate result;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    bool ok = key != nullptr && certificate != nullptr;
    if (ok) {
        // The field counts from zero, so 2 stands for X.509 version 3, the one that allows
        // extensions.
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        // Valid from an hour ago until a day from now, so a small difference between clocks does
        // no harm.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* subject = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(
            subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(certificate, subject);
        // Its own authority, so a client can trust exactly this certificate.
        ok = addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE")
            && addExtension(certificate, NID_key_usage, "critical,digitalSignature,keyCertSign")
            && addExtension(certificate, NID_subject_key_identifier, "hash")
            && addExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1")
            && X509_sign(certificate, key, EVP_sha256()) > 0;
    }
    const QString certificateFile = folder + u'/' + name + QStringLiteral(".crt");
    const QString keyFile = folder + u'/' + name + QStringLiteral(".key");
    ok = ok && writePem(certificateFile, [certificate](FILE* f) { return PEM_write_X509(f, certificate); })
        && writePem(keyFile, [key](FILE* f) {
               // No cipher and no passphrase: the key is written unencrypted, so the server can
               // load it without a prompt.
               return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
           });
    if (ok) {
        result.certificateFile = certificateFile;
        result.keyFile = keyFile;
    }
    // Both calls accept null, so this also cleans up when making the key or the certificate
    // failed.
    X509_free(certificate);
    EVP_PKEY_free(key);
    return result;
}

// Used by the server thread alone, so it needs no lock. ssl stays null until STARTTLS, and reading
// and replying choose between plain socket and TLS by it. buffer keeps bytes that arrived beyond
// the current line.
struct FakeSmtpServer::Connection {
    int fd = -1;
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    QByteArray buffer;
    Clock::time_point deadline;
};

FakeSmtpServer::FakeSmtpServer(Mode mode, const TestCertificate& certificate)
    : m_mode(mode)
    , m_certificate(certificate)
{
    // A client that gives up closes the connection under a TLS write; that
    // write must fail, not end the test process.
    ::signal(SIGPIPE, SIG_IGN);
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname reads back which it was. If any step
    // fails, no thread is started, and the destructor copes with that.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(m_listener, 1) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    // Started last, because the thread uses m_listener at once.
    m_thread = std::thread([this] { serve(); });
}

FakeSmtpServer::~FakeSmtpServer()
{
    // The order matters: raise the flag, wait for the thread, and only then close the listener the
    // thread may still be polling.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

// Returns a copy made under the lock, so a test can call this repeatedly until finished is set.
FakeSmtpServer::Session FakeSmtpServer::session() const
{
    const std::lock_guard lock(m_mutex);
    return m_session;
}

namespace {

// True only when the whole text went out in one call.
bool sendText(int fd, SSL* ssl, const QByteArray& text)
{
    if (ssl != nullptr)
        return SSL_write(ssl, text.constData(), static_cast<int>(text.size())) == text.size();
    return ::send(fd, text.constData(), static_cast<size_t>(text.size()), MSG_NOSIGNAL) == text.size();
}

} // namespace

void FakeSmtpServer::serve()
{
    Connection c;
    c.deadline = Clock::now() + kServerLifetime;
    // Waits in short slices, so that the destructor or the deadline can end the wait when no
    // client comes.
    while (!m_stop && Clock::now() < c.deadline) {
        pollfd p { m_listener, POLLIN, 0 };
        if (::poll(&p, 1, kPollMs) > 0) {
            c.fd = ::accept(m_listener, nullptr, nullptr);
            break;
        }
    }
    if (c.fd >= 0) {
        // Caps each blocking read or write at two seconds, the TLS handshake's included, so a
        // stalled client can't hold up the destructor for long.
        const timeval limit { 2, 0 };
        ::setsockopt(c.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        ::setsockopt(c.fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
        c.context = SSL_CTX_new(TLS_server_method());
        if (c.context != nullptr
            && SSL_CTX_use_certificate_file(c.context, m_certificate.certificateFile.toLocal8Bit().constData(),
                   SSL_FILETYPE_PEM)
                == 1
            && SSL_CTX_use_PrivateKey_file(c.context, m_certificate.keyFile.toLocal8Bit().constData(),
                   SSL_FILETYPE_PEM)
                == 1)
            run(c);
        // The TLS closing message still needs the socket, so the descriptor is closed last. ssl is
        // null if the client never asked for STARTTLS.
        if (c.ssl != nullptr) {
            SSL_shutdown(c.ssl);
            SSL_free(c.ssl);
        }
        SSL_CTX_free(c.context);
        ::close(c.fd);
    }
    // Reached on every way out, also when no client came or the certificate didn't load, so a test
    // waiting for finished gets its answer.
    const std::lock_guard lock(m_mutex);
    m_session.finished = true;
}

void FakeSmtpServer::run(Connection& c)
{
    if (m_mode == Mode::Silent) {
        // The client is connected but never greeted, and has to rely on its own time limit.
        while (!m_stop && Clock::now() < c.deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        return;
    }

    // One line without its CR LF; false when the client went or time ran out.
    const auto readLine = [this, &c](QByteArray& line) {
        for (;;) {
            // The buffer is searched before reading, since one read may bring several lines. From
            // "NOOP\r\nQUIT\r\n" the first call returns NOOP and the next finds QUIT without
            // touching the socket.
            const qsizetype end = c.buffer.indexOf("\r\n");
            if (end >= 0) {
                line = c.buffer.left(end);
                c.buffer.remove(0, end + 2);
                return true;
            }
            if (m_stop || Clock::now() >= c.deadline)
                return false;
            // TLS may hold bytes it has already decrypted, which poll can't see on the socket.
            // Waiting then could stall although data is there.
            if (c.ssl == nullptr || SSL_pending(c.ssl) == 0) {
                pollfd p { c.fd, POLLIN, 0 };
                if (::poll(&p, 1, kPollMs) <= 0)
                    continue;
            }
            char chunk[4096];
            const int n = c.ssl != nullptr ? SSL_read(c.ssl, chunk, sizeof(chunk))
                                           : static_cast<int>(::recv(c.fd, chunk, sizeof(chunk), 0));
            if (n <= 0) {
                // No complete TLS record has arrived yet, so the loop tries again, subject to the
                // deadline. Other results of 0 or less end the connection.
                if (c.ssl != nullptr && SSL_get_error(c.ssl, n) == SSL_ERROR_WANT_READ)
                    continue;
                return false;
            }
            c.buffer.append(chunk, n);
        }
    };
    // Captures c by reference, so replies switch to TLS as soon as c.ssl is set.
    const auto reply = [&c](const char* text) { return sendText(c.fd, c.ssl, text); };

    if (!reply("220 fake.test ESMTP ready\r\n"))
        return;
    bool loginOutsideTls = false;
    QByteArray line;
    while (readLine(line)) {
        // The commands are told apart by their first four letters in any case; only STARTTLS is
        // compared as a whole line.
        const QByteArray verb = line.left(4).toUpper();
        // AUTH is offered only once TLS is on, except in NoStartTls mode, which offers it in the
        // clear and leaves out STARTTLS.
        if (verb == "EHLO") {
            if (c.ssl != nullptr)
                reply("250-fake.test\r\n250-AUTH PLAIN\r\n250 8BITMIME\r\n");
            else if (m_mode == Mode::NoStartTls)
                reply("250-fake.test\r\n250-AUTH PLAIN\r\n250 8BITMIME\r\n");
            else
                reply("250-fake.test\r\n250-STARTTLS\r\n250 8BITMIME\r\n");
        } else if (verb == "HELO") {
            reply("250 fake.test\r\n");
        } else if (line.toUpper() == "STARTTLS" && m_mode != Mode::NoStartTls) {
            // This reply must leave in the clear, so it is sent before c.ssl exists; the handshake
            // follows on the same socket.
            reply("220 2.0.0 Ready to start TLS\r\n");
            c.ssl = SSL_new(c.context);
            SSL_set_fd(c.ssl, c.fd);
            if (SSL_accept(c.ssl) != 1)
                return; // the client refused the certificate
            const std::lock_guard lock(m_mutex);
            m_session.tls = true;
        } else if (verb == "AUTH") {
            QList<QByteArray> words = line.split(' ');
            QByteArray encoded = words.value(2);
            // The credentials may follow the mechanism on the same line, or come on a line of
            // their own after the 334 prompt.
            if (encoded.isEmpty()) {
                reply("334 \r\n");
                if (!readLine(encoded))
                    return;
            }
            // PLAIN holds three fields separated by zero bytes: "\0user\0word" splits into "",
            // "user" and "word", and the login is kept as "user:word".
            const QList<QByteArray> parts = QByteArray::fromBase64(encoded).split('\0');
            // Once a login has come outside TLS this stays true, so a later one over TLS can't
            // hide it.
            loginOutsideTls = loginOutsideTls || c.ssl == nullptr;
            // Stored before the reply goes out, so a client that has seen the answer will find its
            // login in session().
            const std::lock_guard lock(m_mutex);
            m_session.login = QString::fromUtf8(parts.value(1) + ':' + parts.value(2));
            m_session.loginOverTls = !loginOutsideTls;
            reply("235 2.7.0 Authentication successful\r\n");
        } else if (verb == "MAIL") {
            const std::lock_guard lock(m_mutex);
            // Takes what follows the colon, angle brackets included: "MAIL FROM:<x>" gives "<x>".
            m_session.mailFrom = QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
            reply("250 2.1.0 OK\r\n");
        } else if (verb == "RCPT") {
            const std::lock_guard lock(m_mutex);
            // Recorded before the mode decides, so refused recipients are listed too.
            m_session.recipients << QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
            if (m_mode == Mode::RefuseRecipient)
                reply("550 5.1.1 Mailbox unavailable: no such user here\r\n");
            else if (m_mode == Mode::RefuseRecipientWithoutText)
                reply("550\r\n");
            else
                reply("250 2.1.5 OK\r\n");
        } else if (verb == "DATA") {
            reply("354 End data with <CR><LF>.<CR><LF>\r\n");
            QByteArray data;
            QByteArray dataLine;
            for (;;) {
                if (!readLine(dataLine))
                    return;
                // The end mark is tested before the leading dot is removed. SMTP clients double a
                // dot at the start of a line, so "..x" becomes ".x" here, while a lone "." ends
                // the message.
                if (dataLine == ".")
                    break;
                if (dataLine.startsWith('.'))
                    dataLine.remove(0, 1);
                data += dataLine + "\r\n";
            }
            // Stored only after the end mark, so a connection lost halfway leaves no partial
            // message in the session.
            const std::lock_guard lock(m_mutex);
            m_session.data = data;
            reply("250 2.0.0 OK queued\r\n");
        } else if (verb == "QUIT") {
            reply("221 2.0.0 Bye\r\n");
            return;
        } else if (verb == "RSET" || verb == "NOOP") {
            reply("250 2.0.0 OK\r\n");
        } else {
            // STARTTLS also ends up here in NoStartTls mode.
            reply("502 5.5.2 Command not recognised\r\n");
        }
    }
}

QByteArray DecodeQuotedPrintable(const QByteArray& encoded)
{
    QByteArray text = encoded;
    // Soft line breaks go first, so the loop doesn't take their "=" for the start of a hex pair.
    text.replace("=\r\n", "");
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '=' && i + 2 < text.size()) {
            // "=C3=A9" becomes the two bytes C3 and A9. The index skips both digits, and an "="
            // with fewer than two characters after it is copied as it stands.
            out += static_cast<char>(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += text.at(i);
        }
    }
    return out;
}
